// The hard suite, bench/hard_suite.txt, as tests: one row per position, each running the
// checks that fit it and printing which ran. The brain's think gives a legal empty cell and
// leaves the Position as it was. The solver's answers are judged by a checker of the test's own
// (tests/exhaustive_vcf.h): every win it claims for the mover at the root, or for the opponent
// after the reply or after any root candidate, is played out four by four, and an exhaustive
// search over every cell that makes a four, where it settles the question within its bound,
// must not find "no win" where the solver claims one at the root or after the reply. Where the
// reference search finishes, both searches start fresh from the same generator and must give the
// same move, root value and generator state. Also the suite file's reader, and the solver's
// limit on the self-play positions where it changes which calls answer.
#include "../bench/hard_suite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "eval/lines.h"
#include "eval/pattern_catalogue.h"
#include "eval/position.h"
#include "exhaustive_vcf.h"
#include "reference/reference_search.h"
#include "reference/reference_vcf.h"
#include "search/candidates.h"
#include "search/search.h"
#include "search/threat_walk.h"
#include "search/vcf.h"
#include "searchers.h"
#include "support.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUINTET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINTET_SANITIZED 1
#endif
#endif

namespace quintet {

// What a test's listing shows of its position, in place of the struct's bytes.
void PrintTo(const HardPosition& position, std::ostream* out) {
    int stones = 0;
    for (char c : position.stones) stones += c == ' ';
    if (!position.stones.empty()) ++stones;
    *out << position.name << ": colour " << position.colour << " to move, " << stones << " stones";
}

namespace {

// What fits a row is decided by counts, never by a clock: the reference time that the suite file
// records, the records of a solver call and the exhaustive search's nodes.
#ifdef QUINTET_SANITIZED
// The sanitizers slow both searches some fourfold; past this reference time in an optimised build,
// the positions would take the whole file past a few minutes.
constexpr int kReferenceMsBudget = 6000;
// About 3 s of the exhaustive search under the sanitizers: it settles all but five of the
// suite's questions (shapes-s1-b690, -s2-b981, -s3-b1075, -s1-b971 and -s3-b368 need more).
constexpr int64_t kExhaustiveNodes = int64_t{1} << 23;
#else
constexpr int kReferenceMsBudget = 1 << 30;
// About 4 s of the exhaustive search: it settles every question of the suite but two, on
// shapes-s1-b971 and shapes-s3-b368, which pass 10^8 nodes unsettled.
constexpr int64_t kExhaustiveNodes = int64_t{1} << 25;
#endif
// The records that one solver call may append before it stops unanswered: every call of the
// suite's thinks but those of shapes-s2-b179 (whose root call passes 10^9) stays below it, the
// largest, fuzz-board-120-stones's root call, at 9.6 million.
constexpr int64_t kRecordCap = int64_t{1} << 24;
// Where the root call passes kRecordCap, the think's calls stop at this: some thirty of them
// would each pass kRecordCap on shapes-s2-b179, a minute under the sanitizers.
constexpr int64_t kShortRecordCap = int64_t{1} << 16;

// The records of a call on the opponent after a root candidate: the think answered most of them
// (remembered), the rest answer within this or are left out.
constexpr int64_t kCandidateRecords = int64_t{1} << 18;

std::vector<HardPosition> hardSuite() {
    std::vector<HardPosition> suite;
    readHardSuite(QUINTET_SOURCE_DIR "/bench/hard_suite.txt", suite);
    return suite;
}

bool referenceFits(const HardPosition& entry) {
    return referenceFinishes(entry) && entry.referenceMs <= kReferenceMsBudget;
}

std::string cellText(const Move& move) {
    return std::to_string(move.x) + "," + std::to_string(move.y);
}

// The reference think in its two steps, so that its root value is seen, against a fresh think of
// the brain and its root value.
void expectReferenceAgreement(Searchers& s, Colour colour, std::vector<std::string>& ran) {
    Move referenceMove{0, 0, colour};
    bool solved = findVcfReference(s.reference, colour, &referenceMove);
    bool referenceMoved = solved;
    int referenceValue = 0;
    if (!solved) {
        Move chosen{-1, -1, colour};
        referenceValue = static_cast<int>(
            referenceNegamax(s.reference, kRootDepth, colour, &chosen, kMinimumLevel));
        referenceMoved = chosen.x >= 0;
        if (referenceMoved) referenceMove = chosen;
    }

    clearSearch(s.fast);
    Move fastMove{0, 0, colour};
    bool fastMoved = think(s.fast, fastMove);
    EXPECT_EQ(fastMoved, referenceMoved);
    EXPECT_EQ(fastMove.x, referenceMove.x);
    EXPECT_EQ(fastMove.y, referenceMove.y);
    EXPECT_EQ(s.fastRandom.state, s.referenceRandom.state);
    if (!solved) {
        s.fastRandom = RandomSource{};
        clearSearch(s.fast);
        Move chosen{-1, -1, colour};
        EXPECT_EQ(negamax(s.fast, kRootDepth, colour, &chosen), referenceValue);
        EXPECT_EQ(s.fastRandom.state, s.referenceRandom.state);
    }
    ran.push_back(std::string("the reference search: the same move, ") +
                  (solved ? "a win by fours" : "root value") + " and generator state");
}

// The solver's answer on a copy of `position`, with the first move of a win in `first`.
VcfAnswer askSolver(Searchers& s, const Position& position, Colour attacker, Move& first) {
    auto asked = std::make_unique<Position>(position);
    first = {-1, -1, attacker};
    return findVcfWithin(s.fast.vcf, *asked, attacker, &first, kNoRecordLimit);
}

// Whether every four of the defender on the board where a play-out ended is one that the
// solver's rules do not see. The solver sees a four that was on the board at the start through
// the defender's cell levels, and refuses the position; it sees a four that a forced reply made
// through the Threats of the reply's line, and abandons the try: the walk of that line just
// before the reply lists a Threat of the defender through the reply's cell whose other square is
// empty. So a four on the board at the start without a five level, or one that a reply made
// where that walk lists no such Threat, is unseen (a four against the board's edge, or in the
// shadow of a pattern that the line scan's stride jumps over); a four that the rules see and the
// line does not answer is a fault of the solver.
bool defenderFoursUnseen(const Position& start, const std::vector<Move>& laid, Colour defender) {
    FourBoard end;
    setUpFourBoard(end, start.cells);
    for (const Move& stone : laid) layStone(end, cellIndex(stone.x, stone.y), stone.colour);
    bool met = false;
    for (int run = 0; run < kRunCount; ++run) {
        if (end.stones[run][defender] != 4 || end.stones[run][3 - defender] != 0) continue;
        met = true;
        int last = -1;  // the last stone of the line among the four's
        int empty = -1;
        for (int cell : kRuns.cells[run]) {
            if (end.cells[cell] == 0) empty = cell;
            for (int i = 0; i < static_cast<int>(laid.size()); ++i) {
                if (cellIndex(laid[i].x, laid[i].y) == cell && i > last) last = i;
            }
        }
        if (last < 0) {
            if (start.cellLevels[defender][empty] == MarkFive) return false;
            continue;
        }
        int8_t before[kCellCount];
        std::memcpy(before, start.cells, sizeof before);
        for (int i = 0; i < last; ++i) {
            before[cellIndex(laid[i].x, laid[i].y)] = static_cast<int8_t>(laid[i].colour);
        }
        const int reply = cellIndex(laid[last].x, laid[last].y);
        const int step = kRuns.cells[run][1] - kRuns.cells[run][0];
        const int direction = step == 1                ? 0
                              : step == kBoardSize     ? 1
                              : step == kBoardSize + 1 ? 2
                                                       : 3;
        LineGeometry line = lineThrough(laid[last].x, laid[last].y, direction);
        bool seen = false;
        walkLineThreats(before, line.x0, line.y0, line.dx, line.dy, line.count,
                        [&](int first, int second, Colour owner) {
                            if (owner != defender || (first != reply && second != reply)) return;
                            seen = seen || before[first == reply ? second : first] == 0;
                        });
        if (seen) return false;
    }
    return met;
}

// A win by fours played out from `position`, each four named by `next` (asked afresh after each
// forced reply, on a Position that follows the line). A line that ends without a five fails the
// test, but for two ends that are not judged: `next` passed its bound, or the line met fours of
// the defender that the solver's rules do not see (see defenderFoursUnseen), where a win that
// the solver claims (and the reference solver with it) can be a loss.
struct PlayOut {
    bool overBound;
    bool defenderFive;  // ended at an unseen four of the defender
    int fours;
};

template <typename Next>
PlayOut playOut(const Position& position, Colour attacker, const std::string& question,
                Next&& next) {
    auto line = std::make_unique<Position>(position);
    FourBoard board;
    setUpFourBoard(board, line->cells);
    bool overBound = false;
    std::vector<Move> laid;
    PlayedLine played = playOutFours(
        board, attacker,
        [&](Move& move) {
            VcfAnswer answer = next(*line, move);
            overBound = answer == VcfAnswer::Unknown;
            return answer == VcfAnswer::Wins;
        },
        [&](const Move& stone) {
            setCell(*line, stone);
            laid.push_back(stone);
        });
    bool unseen = played.defenderFive && defenderFoursUnseen(position, laid, opponent(attacker));
    EXPECT_TRUE(played.five || overBound || unseen)
        << question << ": the win, played out: " << played.fault;
    return {overBound && !played.five, unseen, played.fours};
}

std::string playOutText(const PlayOut& played) {
    if (played.overBound) return "not played out past " + std::to_string(played.fours) + " fours";
    if (played.defenderFive) {
        return "played out: after " + std::to_string(played.fours) +
               " fours a five of the defender that the solver's rules do not see";
    }
    return "played out: " + std::to_string(played.fours) + " fours and a five";
}

// The next four of a win, named by the exhaustive search.
VcfAnswer exhaustiveFour(ExhaustiveVcf& exhaustive, const Position& line, Colour attacker,
                         Move& move) {
    FourAnswer next = exhaustiveVcf(exhaustive, line.cells, attacker, kExhaustiveNodes, &move);
    return next == FourAnswer::Wins    ? VcfAnswer::Wins
           : next == FourAnswer::NoWin ? VcfAnswer::None
                                       : VcfAnswer::Unknown;
}

// The next four of the solver's win: the solver asked afresh within `records`. Asked afresh, it
// meets its Threats in another order than the call that claimed the win, and may not find the
// rest of it; the exhaustive search then names the four (counted in `handedOver`), and where it
// proves that no win is left, the earlier claim was wrong and the play-out fails.
VcfAnswer solverFour(Searchers& s, ExhaustiveVcf& exhaustive, Position& line, Colour attacker,
                     Move& move, int64_t records, int& handedOver) {
    VcfAnswer answer = findVcfWithin(s.fast.vcf, line, attacker, &move, records);
    if (answer != VcfAnswer::None) return answer;
    answer = exhaustiveFour(exhaustive, line, attacker, move);
    handedOver += answer == VcfAnswer::Wins;
    return answer;
}

// The solver's answer to whether `attacker` wins by fours on `position`, judged by the checker:
// each win that either the solver or the exhaustive search claims is played out, its fours named
// by the same search asked afresh after each forced reply, and where the exhaustive search
// settles the question within its bound, it must not find none where the solver claims a win
// (unless the play-out ends at a five of the defender that the solver's rules do not see). The
// answer was asked with a cap of `cap` records.
void judgeSolver(Searchers& s, ExhaustiveVcf& exhaustive, const Position& position, Colour attacker,
                 const std::string& question, VcfAnswer answer, int64_t cap,
                 std::vector<std::string>& ran) {
    if (answer == VcfAnswer::Unknown) {
        ran.push_back(question + ": not judged, the solver's call passes " + std::to_string(cap) +
                      " records");
        return;
    }
    std::string said =
        question + ": " + (answer == VcfAnswer::Wins ? "a win" : "no win") + " (the solver)";
    FourAnswer judged = exhaustiveVcf(exhaustive, position.cells, attacker, kExhaustiveNodes);
    int64_t nodes = exhaustive.nodes;
    PlayOut played{false, false, 0};
    int handedOver = 0;
    if (answer == VcfAnswer::Wins) {
        played = playOut(position, attacker, question, [&](Position& line, Move& move) {
            return solverFour(s, exhaustive, line, attacker, move, kNoRecordLimit, handedOver);
        });
    } else if (judged == FourAnswer::Wins) {
        played = playOut(position, attacker, question, [&](Position& line, Move& move) {
            return exhaustiveFour(exhaustive, line, attacker, move);
        });
    }

    if (judged == FourAnswer::NoWin) {
        if (!played.defenderFive) {
            EXPECT_NE(answer, VcfAnswer::Wins)
                << question << ": the solver claims a win, the exhaustive search finds none";
        }
        said += ", none at all by the exhaustive search (" + std::to_string(nodes) + " nodes)";
    } else if (judged == FourAnswer::OutOfBound) {
        said += ", not settled by the exhaustive search in " + std::to_string(kExhaustiveNodes) +
                " nodes";
    } else if (answer == VcfAnswer::Wins) {
        said += ", a win by the exhaustive search too";
    } else {
        said += ", but the exhaustive search finds one that the solver's rules do not reach";
    }
    if (answer == VcfAnswer::Wins || judged == FourAnswer::Wins) {
        said += "; " + playOutText(played);
        if (handedOver > 0) {
            said += ", " + std::to_string(handedOver) + " of them named by the exhaustive search";
        }
    }
    ran.push_back(said);
}

// The opponent's answer after each root candidate, which the root of the search asks: every win
// that the solver claims within kCandidateRecords is played out. (Only the reply's "no win" is
// judged by the exhaustive search: one for each candidate would take minutes.)
void expectCandidateWinsPlayOut(Searchers& s, ExhaustiveVcf& exhaustive, const Position& position,
                                Colour colour, std::vector<std::string>& ran) {
    auto list = std::make_unique<MoveList>();
    int count = collectCandidates(position, colour, *list, kMinimumLevel);
    bool seen[kCellCount] = {};
    int asked = 0, wins = 0, fours = 0, unanswered = 0, unplayed = 0, handedOver = 0;
    int defenderFives = 0;
    const int other = opponent(colour);
    for (int i = 0; i < count; ++i) {
        const Move& candidate = list->moves[i];
        int cell = cellIndex(candidate.x, candidate.y);
        if (seen[cell]) continue;
        seen[cell] = true;
        auto after = std::make_unique<Position>(position);
        setCell(*after, candidate);
        FourBoard board;
        setUpFourBoard(board, after->cells);
        if (holdsFive(board, colour)) continue;
        ++asked;
        Move first;
        VcfAnswer answer = findVcfWithin(s.fast.vcf, *after, other, &first, kCandidateRecords);
        if (answer == VcfAnswer::Unknown) ++unanswered;
        if (answer != VcfAnswer::Wins) continue;
        ++wins;
        std::string question = "colour " + std::to_string(other) + " after " + cellText(candidate);
        PlayOut played = playOut(*after, other, question, [&](Position& line, Move& move) {
            return solverFour(s, exhaustive, line, other, move, kCandidateRecords, handedOver);
        });
        unplayed += played.overBound;
        defenderFives += played.defenderFive;
        fours += played.fours;
    }
    std::string said = "colour " + std::to_string(other) + " after each of " +
                       std::to_string(asked) + " root candidates: " + std::to_string(wins) +
                       " wins claimed, " + std::to_string(wins - unplayed - defenderFives) +
                       " played out to five (" + std::to_string(fours) + " fours, " +
                       std::to_string(handedOver) + " of them named by the exhaustive search)";
    if (defenderFives > 0) {
        said += ", " + std::to_string(defenderFives) +
                " ended at a five of the defender that the solver's rules do not see";
    }
    if (unplayed > 0) said += ", " + std::to_string(unplayed) + " not played out within the bound";
    if (unanswered > 0) {
        said += ", " + std::to_string(unanswered) + " not answered within " +
                std::to_string(kCandidateRecords) + " records";
    }
    ran.push_back(said);
}

class HardSuiteTest : public testing::TestWithParam<HardPosition> {};

TEST_P(HardSuiteTest, EveryCheckThatFitsHolds) {
    const HardPosition& entry = GetParam();
    auto s = makeSearchers();
    ASSERT_TRUE(layHardPosition(s->position, entry.stones, &s->cache));
    auto before = std::make_unique<Position>(s->position);
    const Colour colour = entry.colour;
    std::vector<std::string> ran;

    bool reference = referenceFits(entry);
    if (reference) expectReferenceAgreement(*s, colour, ran);

    // The think's first step, the root call, is asked first: where it answers within kRecordCap,
    // the think's calls stop at that cap, and a think in which none stopped is the brain's own;
    // where it does not, they stop at kShortRecordCap, for what holds of every think.
    clearSearch(s->fast);
    s->fastHooks.recordCap = kRecordCap;
    Move first;
    VcfAnswer root = askSolver(*s, s->position, colour, first);
    if (root == VcfAnswer::Unknown) s->fastHooks.recordCap = kShortRecordCap;
    const int64_t cap = s->fastHooks.recordCap;
    const int64_t cappedBefore = s->fastHooks.cappedCalls;
    Move reply{0, 0, colour};
    bool moved = think(s->fast, reply);
    int64_t capped = s->fastHooks.cappedCalls - cappedBefore;
    EXPECT_EQ(std::memcmp(before.get(), &s->position, sizeof *before), 0)
        << "thinking changed the position";
    ASSERT_TRUE(moved) << "no move on a board with empty cells";
    ASSERT_TRUE(reply.x >= 0 && reply.x < kBoardSize && reply.y >= 0 && reply.y < kBoardSize)
        << "a move off the board: " << cellText(reply);
    EXPECT_EQ(s->position.cells[cellIndex(reply.x, reply.y)], 0) << "a move on a stone";
    EXPECT_EQ(reply.colour, colour);
    if (root == VcfAnswer::Wins) {
        EXPECT_EQ(cellText(reply), cellText(first)) << "the think's move is not the solver's first";
    }
    ran.push_back("think: " + cellText(reply) + ", an empty cell, the position unchanged" +
                  (root == VcfAnswer::Wins ? ", the solver's first move" : "") +
                  (capped == 0 ? ", no solver call stopped at " + std::to_string(cap) + " records"
                               : "; " + std::to_string(capped) + " solver calls stopped at " +
                                     std::to_string(cap) + " records, so the move may not be " +
                                     "the brain's"));

    auto exhaustive = makeExhaustiveVcf();
    judgeSolver(*s, *exhaustive, *before, colour,
                "colour " + std::to_string(colour) + " at the root", root, kRecordCap, ran);
    if (root != VcfAnswer::Wins) {
        // The opponent's answer after the reply, which the root of the search asked, unless the
        // reply ends the game.
        auto after = std::make_unique<Position>(*before);
        setCell(*after, reply);
        FourBoard board;
        setUpFourBoard(board, after->cells);
        std::string question =
            "colour " + std::to_string(opponent(colour)) + " after " + cellText(reply);
        if (holdsFive(board, colour)) {
            ran.push_back(question + ": not asked, the reply makes five");
        } else {
            judgeSolver(*s, *exhaustive, *after, opponent(colour), question,
                        askSolver(*s, *after, opponent(colour), first), cap, ran);
        }
    }

    expectCandidateWinsPlayOut(*s, *exhaustive, *before, colour, ran);

    std::string report = entry.name + " ran:";
    for (const std::string& check : ran) report += "\n  " + check;
    std::printf("%s\n", report.c_str());
    RecordProperty("checks", report);
}

// "crowded-s1-b42" becomes crowded_s1_b42: test names take letters, digits and underscores.
std::string testName(const testing::TestParamInfo<HardPosition>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Suite, HardSuiteTest, testing::ValuesIn(hardSuite()), testName);

struct UnseenCase {
    const char* what;
    std::vector<std::string> picture;  // X colour 1, the attacker; O colour 2
    std::vector<Move> laid;            // the stones of the line, in turn
    bool unseen;
};

TEST(HardSuiteJudgeTest, ADefendersFourIsSeenOrNot) {
    const UnseenCase cases[] = {
        {"a four on the board in open space", {"", "", "", "", "", "....OOOO"}, {}, false},
        {"a four against the edge two cells past a stone, without a five level",
         {"", "", "", "", "", "..............X.OOOO"},
         {},
         true},
        {"a four that a reply makes in open space",
         {"", "", "", "", "", ".....OOO"},
         {{0, 0, 1}, {8, 5, 2}},
         false},
        {"no four at all", {"", "", "", "", "", ".....OOO"}, {}, false},
    };
    auto position = std::make_unique<Position>();
    for (const UnseenCase& c : cases) {
        clearPosition(*position);
        for (const Move& stone : fromPicture(c.picture)) setCell(*position, stone);
        EXPECT_EQ(defenderFoursUnseen(*position, c.laid, 2), c.unseen) << c.what;
    }
}

// Self-play positions of the suite that the reference search takes minutes on, but where the
// solver's limit changes which calls answer: there the brain's limit and the reply first
// wherever it may be must give what the solver always first gives (the search that the reference
// one is compared with above). Taking a stopped call for "no win" changes the move on each.
const char* const kLimitPositions[] = {"selfplay-s2026-g2447-t59", "selfplay-s2026-g2149-t64",
                                       "selfplay-s2026-g2152-t119", "selfplay-s2026-g374-t118",
                                       "selfplay-s2026-g2149-t66"};

struct Thought {
    int value;
    Move move;
    uint64_t randomState;
};

Thought thinkWithLimit(Searchers& s, Colour colour, int64_t records) {
    clearSearch(s.fast);
    s.fastHooks.vcfRecordsBeforeReply = records;
    s.fastRandom = RandomSource{};
    Position before = s.position;
    Thought thought{0, {-1, -1, colour}, 0};
    thought.value = negamax(s.fast, kRootDepth, colour, &thought.move);
    thought.randomState = s.fastRandom.state;
    EXPECT_EQ(std::memcmp(&before, &s.position, sizeof before), 0);
    return thought;
}

TEST(HardSuiteLimitTest, EveryLimitGivesTheSolverFirstSearch) {
    std::vector<HardPosition> suite = hardSuite();
    auto s = makeSearchers();
    for (const char* name : kLimitPositions) {
        const HardPosition* entry = nullptr;
        for (const HardPosition& candidate : suite) {
            if (candidate.name == name) entry = &candidate;
        }
        ASSERT_NE(entry, nullptr) << name << " is not in the suite";
        ASSERT_TRUE(layHardPosition(s->position, entry->stones, &s->cache));
        Thought expected = thinkWithLimit(*s, entry->colour, kNoRecordLimit);
        for (int64_t records : {kVcfRecordsBeforeReply, int64_t{0}}) {
            Thought actual = thinkWithLimit(*s, entry->colour, records);
            EXPECT_EQ(actual.value, expected.value) << name << ", limit " << records;
            EXPECT_EQ(actual.move.x, expected.move.x) << name << ", limit " << records;
            EXPECT_EQ(actual.move.y, expected.move.y) << name << ", limit " << records;
            EXPECT_EQ(actual.randomState, expected.randomState) << name << ", limit " << records;
        }
    }
}

TEST(HardSuiteFileTest, TheSuiteIsReadAndEveryPositionLays) {
    std::vector<HardPosition> suite;
    ASSERT_TRUE(readHardSuite(QUINTET_SOURCE_DIR "/bench/hard_suite.txt", suite));
    ASSERT_FALSE(suite.empty());
    Position position;
    for (const HardPosition& entry : suite) {
        EXPECT_TRUE(layHardPosition(position, entry.stones)) << entry.name;
        EXPECT_LE(std::fabs(position.totalScore), 5000) << entry.name << " holds a five";
    }
}

struct LineCase {
    const char* what;
    const char* line;
    bool valid;
    int referenceMs;
};

TEST(HardSuiteFileTest, LinesAreReadOrRefused) {
    const LineCase cases[] = {
        {"three fields", "p\t1\t3,4,1 5,6,2", true, kReferenceUnknown},
        {"a reference time", "p\t2\t3,4,1\t125", true, 125},
        {"a reference that never finishes", "p\t2\t3,4,1\t-", true, kReferenceNeverFinishes},
        {"colour 3 to move", "p\t3\t3,4,1", false, 0},
        {"no stones field", "p\t1", false, 0},
        {"a reference time that is not a number", "p\t1\t3,4,1\t12ms", false, 0},
        {"an empty reference field", "p\t1\t3,4,1\t", false, 0},
        {"a fifth field", "p\t1\t3,4,1\t12\tx", false, 0},
    };
    // A name of its own, so that the optimised and the sanitized test can run side by side.
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("hard_suite_test_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt"))
            .string();
    for (const LineCase& c : cases) {
        {
            std::ofstream file(path);
            file << "# comment\n\n" << c.line << "\r\n";
        }
        std::vector<HardPosition> suite;
        bool read = readHardSuite(path, suite);
        EXPECT_EQ(read, c.valid) << c.what;
        if (read && c.valid) {
            ASSERT_EQ(suite.size(), 1u) << c.what;
            EXPECT_EQ(suite[0].name, "p");
            EXPECT_EQ(suite[0].referenceMs, c.referenceMs) << c.what;
        }
    }
    std::remove(path.c_str());
    std::vector<HardPosition> suite;
    EXPECT_FALSE(readHardSuite(path, suite)) << "a missing file";
}

TEST(HardSuiteFileTest, StonesAreLaidOrRefused) {
    const struct {
        const char* stones;
        bool valid;
    } cases[] = {
        {"3,4,1 5,6,2", true}, {"", true},        {"20,0,1", false},
        {"0,-1,1", false},     {"3,4,0", false},  {"3,4,1 3,4,2", false},
        {"3,4", false},        {"3,4,1x", false},
    };
    Position position;
    for (const auto& c : cases) {
        EXPECT_EQ(layHardPosition(position, c.stones), c.valid) << "'" << c.stones << "'";
    }
    ASSERT_TRUE(layHardPosition(position, "3,4,1 5,6,2"));
    EXPECT_EQ(position.cells[cellIndex(3, 4)], 1);
    EXPECT_EQ(position.cells[cellIndex(5, 6)], 2);
}

}  // namespace
}  // namespace quintet
