// Every input that fuzzing found replayed through the command loop: with the brain's search at
// its own depth, then with the brain's search and the reference search at the differential fuzz
// target's depth. Each session is checked as the fuzz targets check it: every reply line is one
// the brain may write, every think picks an empty cell of its colour and leaves the Position as
// it was, the move replies are the thinks' moves, and the final Position equals one rebuilt from
// its cells. Where the reference can finish, the two searches must write the same replies, leave
// the same Position and generator state and pick the same move on it.
//
// The findings in fuzz/crashes are replayed at both depths. Those in fuzz/slow, and those in
// fuzz/crashes whose name starts with "slow-", hold positions on which the brain's search thinks
// for seconds at its own depth: they are replayed at the compared depth alone, and their time is
// the bench's business. On the campaign findings that fuzz/slow/solver_budget.txt lists, the
// brain's VCF solver runs for minutes to hours even at the compared depth, and the reference's
// would run longer: they are replayed through the brain's search at the compared depth with every
// solver call stopped after kBudgetRecords records, which the search then takes for no win.
// That may change the moves from the first stopped call on, so the two searches are compared up
// to the think of that call; every other check still holds for whatever moves the search makes.
//
// Most findings reach no think that the reference finishes, so a test's suite says what it
// compares: EveryThinkCompared, FirstThinksCompared (up to the first think beyond the
// reference's reach or on the budget) or NoThinkCompared (the brain's checks alone), as
// fuzz/compared.txt lists them with their counts; a replay that compares another count fails.
// Each finding prints "compared N thinks", which the test command totals. The tests of one
// process reuse its sessions, each reset to a new Engine's state, since allocating and
// clearing the searches' tables took most of the time of a finding that thinks for milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eval/position.h"
#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "protocol/input.h"
#include "reference/reference_candidates.h"
#include "reference/reference_engine.h"
#include "reference/reference_vcf.h"
#include "search/search.h"

namespace quintet {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// How a finding is replayed: at both depths, at the compared depth alone (the brain's search
// thinks for seconds on it at its own depth), or at the compared depth with a budget for each
// solver call and without the reference (fuzz/slow/solver_budget.txt).
enum class Replay { BothDepths, ComparedDepth, SolverBudget };

// The thinks of a finding that the two searches are compared on, as fuzz/compared.txt lists
// them: a count, or every think of a session compared to its end.
constexpr int kEveryThink = -1;

// A finding's path below fuzz/, how it is replayed and what it is compared on.
struct Finding {
    std::string path;
    Replay replay;
    int compared;  // thinks, or kEveryThink
};

bool isNote(const std::string& name) {
    return name.ends_with(".md") || name.ends_with(".txt");
}

// The findings of one directory below fuzz/, in name order; the notes beside them are not
// inputs.
void addFindings(std::vector<Finding>& findings, const std::string& directory, bool slow,
                 const std::vector<std::string>& budgeted,
                 const std::vector<std::pair<std::string, int>>& compared) {
    fs::path dir = fs::path(QUINTET_SOURCE_DIR) / "fuzz" / directory;
    if (!fs::is_directory(dir)) return;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !isNote(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = directory + "/" + name;
        Replay replay =
            slow || name.rfind("slow-", 0) == 0 ? Replay::ComparedDepth : Replay::BothDepths;
        if (std::find(budgeted.begin(), budgeted.end(), path) != budgeted.end()) {
            replay = Replay::SolverBudget;
        }
        int thinks = 0;
        for (const auto& [listed, count] : compared) {
            if (listed == path) thinks = count;
        }
        findings.push_back({path, replay, thinks});
    }
}

// The campaign findings replayed with a solver budget, as fuzz/slow/solver_budget.txt lists them:
// paths below fuzz/.
std::vector<std::string> onSolverBudget() {
    std::ifstream list(fs::path(QUINTET_SOURCE_DIR) / "fuzz" / "slow" / "solver_budget.txt");
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        paths.push_back("slow/campaign/" + line.substr(0, line.find(' ')));
    }
    return paths;
}

// The findings compared with the reference, as fuzz/compared.txt lists them: paths below fuzz/
// and counts of thinks.
std::vector<std::pair<std::string, int>> comparedFindings() {
    std::ifstream list(fs::path(QUINTET_SOURCE_DIR) / "fuzz" / "compared.txt");
    std::vector<std::pair<std::string, int>> entries;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t space = line.find(' ');
        std::string count = space == std::string::npos ? "" : line.substr(space + 1);
        entries.emplace_back(line.substr(0, space),
                             count == "all" ? kEveryThink : std::atoi(count.c_str()));
    }
    return entries;
}

std::vector<Finding> findings() {
    std::vector<Finding> all;
    std::vector<std::string> budgeted = onSolverBudget();
    std::vector<std::pair<std::string, int>> compared = comparedFindings();
    addFindings(all, "crashes", false, budgeted, compared);
    addFindings(all, "slow", true, budgeted, compared);
    addFindings(all, "slow/campaign", true, budgeted, compared);
    // The release build replays these sessions with the solver unbounded, and they compare
    // nothing: the sanitizer build, three times slower, runs them with each solver call on the
    // budget, which leaves every call of up to a million records as it was and bounds the rest.
    if (kSanitized) {
        for (Finding& finding : all) {
            if (finding.replay == Replay::ComparedDepth && finding.compared == 0) {
                finding.replay = Replay::SolverBudget;
            }
        }
    }
    return all;
}

// The findings of one suite: those compared on every think, on some or on none.
std::vector<Finding> findingsComparedOn(int kind) {
    std::vector<Finding> chosen;
    for (const Finding& finding : findings()) {
        int of = finding.compared == kEveryThink ? kEveryThink : finding.compared > 0 ? 1 : 0;
        if (of == kind) chosen.push_back(finding);
    }
    return chosen;
}

std::string readFinding(const Finding& finding) {
    std::ifstream file(fs::path(QUINTET_SOURCE_DIR) / "fuzz" / finding.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool fullBoard(const Position& position) {
    return std::none_of(position.cells, position.cells + kCellCount,
                        [](int8_t cell) { return cell == 0; });
}

// The differential fuzz target's depth, at which the reference search calls its VCF solver at
// the root alone.
constexpr int kCompareDepth = 3;

// The reference VCF solver tries the attacker's Threat records in every increasing order, so its
// work can double with each record: past this many at the start of any of a think's VCF calls
// the two searches are not compared, since the reference could take hours. The differential
// fuzz target stops at the same count; one finding's call from 15 records ran for minutes.
constexpr int kReferenceThreatLimit = 12;

// The records that each solver call may append in the replay of the findings that the solver
// cannot finish: about a tenth of a second of its work, far into the searches that the budget
// stops, and the slowest of those sessions takes about 2 s under the sanitizers.
constexpr int64_t kBudgetRecords = 1000000;

struct BeyondReach {
    int threats;
};

// The Threat records that the reference solver starts from: every stone's four lines, with
// `extra` placed too when it is on the board; `list` is scratch.
int startingThreats(const Position& position, Colour attacker, ThreatList& list,
                    Move extra = {-1, -1, 0}) {
    int8_t cells[kCellCount];
    std::memcpy(cells, position.cells, sizeof cells);
    if (extra.x >= 0) cells[cellIndex(extra.x, extra.y)] = static_cast<int8_t>(extra.colour);
    SearchCounters counters;
    collectStartUpThreats(cells, list, counters);
    int count = 0;
    for (int t = 0; t < list.count; ++t) count += list.threats[t].owner == attacker;
    return count;
}

// The most records that any VCF call of a reference think at the compared depth starts from:
// the root asks for the mover's win, then for the opponent's after each root candidate, whose
// stone adds the walks of its lines and so can add records of either colour.
int mostStartingThreats(const Position& position, Colour colour) {
    static_assert(kCompareDepth < kVcfCheckDepth, "deeper nodes would ask too");
    auto threats = std::make_unique<ThreatList>();
    int most = startingThreats(position, colour, *threats);
    auto list = std::make_unique<MoveList>();
    int count = collectCandidatesReference(position, colour, *list, kMinimumLevel);
    for (int i = 0; i < count; ++i) {
        most =
            std::max(most, startingThreats(position, opponent(colour), *threats, list->moves[i]));
    }
    return most;
}

struct Think {
    bool moved = false;
    Move move;
    bool capped = false;  // a solver call of the think ran into the budget: the move may differ
};

// Stands between an Engine and its search: checks every think and keeps its answer.
struct ThinkWatch {
    Thinker inner;
    const Position* position = nullptr;
    std::unique_ptr<Position> before = std::make_unique<Position>();
    std::vector<Think> thinks;
    double slowestMs = 0;
    bool bounded = false;  // a reference session, dropped when a think is beyond reach
    const int64_t* cappedCalls = nullptr;  // the brain's solver's count, when on a budget
};

bool watchedThink(void* context, Move& move, int depth) {
    auto& watch = *static_cast<ThinkWatch*>(context);
    const Position& position = *watch.position;
    std::memcpy(watch.before.get(), &position, sizeof position);
    Colour colour = move.colour;
    if (watch.bounded) {
        int threats = mostStartingThreats(position, colour);
        if (threats > kReferenceThreatLimit) throw BeyondReach{threats};
    }
    int64_t cappedBefore = watch.cappedCalls ? *watch.cappedCalls : 0;
    auto start = std::chrono::steady_clock::now();
    bool moved = watch.inner.think(watch.inner.context, move, depth);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    bool capped = watch.cappedCalls && *watch.cappedCalls != cappedBefore;
    watch.slowestMs = std::max(watch.slowestMs, took.count());

    EXPECT_EQ(std::memcmp(watch.before.get(), &position, sizeof position), 0)
        << "thinking changed the position";
    EXPECT_NE(moved, fullBoard(position)) << "a move on a full board, or none on an open one";
    if (moved) {
        bool inside = move.x >= 0 && move.x < kBoardSize && move.y >= 0 && move.y < kBoardSize;
        EXPECT_TRUE(inside) << "a move off the board: " << move.x << "," << move.y;
        if (inside) {
            EXPECT_EQ(position.cells[cellIndex(move.x, move.y)], 0)
                << "a move on a stone: " << move.x << "," << move.y;
        }
        EXPECT_EQ(move.colour, colour) << "a move of the other colour";
    }
    watch.thinks.push_back({moved, move, capped});
    return moved;
}

// One session of a finding: an Engine whose thinks go through the watch, and what it wrote.
struct Session {
    Engine engine;
    ThinkWatch watch;
    SearchHooks engineHooks;         // the Engine's: its thinks go through the watch
    std::unique_ptr<Search> search;  // the brain's search, when this session uses it
    SearchHooks searchHooks;         // the brain's search's: its solver's budget
    std::unique_ptr<ReferenceSearch> reference;
    std::string output;
    Think final;
};

enum class Searcher { Brain, Reference };

std::unique_ptr<Session> makeSession(Searcher searcher) {
    auto run = std::make_unique<Session>();
    Engine& engine = run->engine;
    if (searcher == Searcher::Brain) {
        // The Engine's own search, built as the Engine builds it, where the watch can reach it.
        run->search = std::make_unique<Search>();
        run->search->position = &engine.position;
        run->search->random = &engine.random;
        run->search->vcf.hooks = &run->searchHooks;
        run->watch.inner = {[](void* context, Move& move, int depth) {
                                return think(*static_cast<Search*>(context), move, depth);
                            },
                            run->search.get()};
    } else {
        run->reference = std::make_unique<ReferenceSearch>();
        useReferenceSearch(engine, *run->reference);
        run->watch.inner = engine.hooks->thinker;
        run->watch.bounded = true;
    }
    run->watch.position = &engine.position;
    run->engineHooks.thinker = {watchedThink, &run->watch};
    engine.hooks = &run->engineHooks;
    return run;
}

// The sessions of this process: the brain's search at its own depth and at the compared depth,
// and the reference search.
enum class Slot { Own, Compared, Reference };
std::unique_ptr<Session> gSessions[3];

// A session of the slot as a new one would start: the Engine as constructed (but for its line
// cache, whose remembered scans change no result), the search's tables as clearSearch leaves
// them, the solver's budget as a new SearchHooks sets it, no thinks and no output.
Session& freshSession(Slot slot, int depth) {
    std::unique_ptr<Session>& run = gSessions[static_cast<int>(slot)];
    if (!run) run = makeSession(slot == Slot::Reference ? Searcher::Reference : Searcher::Brain);
    Engine& engine = run->engine;
    engine.resetGame();
    engine.boardSize = kBoardSize;
    engine.random = RandomSource{};
    engine.searchDepth = depth;
    if (run->search) clearSearch(*run->search);
    run->searchHooks = SearchHooks{};
    if (run->reference) run->reference->counters = {};
    run->watch.thinks.clear();
    run->watch.slowestMs = 0;
    run->watch.cappedCalls = nullptr;
    run->output.clear();
    run->final = {};
    return *run;
}

bool parseCoordinate(std::string_view text, int& value) {
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value < kBoardSize;
}

bool parseMove(std::string_view line, int& x, int& y) {
    std::size_t comma = line.find(',');
    return comma != std::string_view::npos && parseCoordinate(line.substr(0, comma), x) &&
           parseCoordinate(line.substr(comma + 1), y);
}

constexpr std::string_view kFatal = "ERROR Fatal Error, Protocol Mismatch!";
constexpr std::string_view kBoardError = "ERROR Error while updating board!";
constexpr std::string_view kNoEmptyCell = "ERROR No empty cell!";
constexpr std::string_view kOtherLines[] = {
    "OK",
    "name=\"Quintet\", version=\"1.0\", description=\"freestyle gomoku brain for the 2004 "
    "interface of the Gomocup protocol\", author=\"Quintet authors <quintet@example.org>\"",
    "ERROR Unknown Command!",
    "ERROR Unsupport size of board, supported size is 20!",
};

// The replies against the thinks: each move reply is the next think's move, or BEGIN's stone on
// the centre; each think is answered, except one that a BOARD block without DONE ends in the
// fatal reply. A board error is followed by the fatal reply, and nothing follows that.
void expectReplies(const std::string& output, const std::vector<Think>& thinks) {
    ASSERT_TRUE(output.empty() || output.back() == '\n') << "an unterminated reply line";
    std::size_t next = 0;  // the first think not yet answered
    bool afterBoardError = false;
    std::size_t offset = 0;
    while (offset < output.size()) {
        std::size_t end = output.find('\n', offset);
        std::string_view line(output.data() + offset, end - offset);
        bool last = end + 1 == output.size();
        offset = end + 1;
        if (afterBoardError) {
            EXPECT_EQ(line, kFatal) << "a board error without the fatal reply";
        }
        afterBoardError = line == kBoardError;
        int x = 0;
        int y = 0;
        if (line == kFatal) {
            EXPECT_TRUE(last) << "a reply after the fatal reply";
            // A BOARD block that does not close with DONE thinks, then gets the fatal reply.
            if (next + 1 == thinks.size()) ++next;
        } else if (line == kNoEmptyCell) {
            ASSERT_LT(next, thinks.size()) << "a full-board reply without a think";
            EXPECT_FALSE(thinks[next].moved) << "a full-board reply to a think that moved";
            ++next;
        } else if (parseMove(line, x, y)) {
            bool isThink = next < thinks.size() && thinks[next].moved && thinks[next].move.x == x &&
                           thinks[next].move.y == y;
            if (isThink) {
                ++next;
            } else {
                EXPECT_TRUE(x == kBoardSize / 2 - 1 && y == x)
                    << "a move reply that is neither a think's move nor BEGIN's: " << line;
            }
        } else if (!afterBoardError) {
            EXPECT_NE(std::find(std::begin(kOtherLines), std::end(kOtherLines), line),
                      std::end(kOtherLines))
                << "a reply line outside the allowed set: " << line;
        }
    }
    EXPECT_FALSE(afterBoardError) << "a board error without the fatal reply";
    EXPECT_EQ(next, thinks.size()) << "a think without its reply";
}

// Byte for byte, but for the owner's line cache, which changes no result.
bool samePosition(const Position& a, const Position& b) {
    auto other = std::make_unique<Position>();
    std::memcpy(other.get(), &b, sizeof b);
    other->cache = a.cache;
    return std::memcmp(&a, other.get(), sizeof a) == 0;
}

// Every field of a Position follows from its cells alone, whatever order the stones came in.
void expectRebuiltAlike(const Position& position) {
    // Without a line cache, so that every line is scanned afresh.
    auto fresh = std::make_unique<Position>();
    clearPosition(*fresh);
    for (int cell = 0; cell < kCellCount; ++cell) {
        ASSERT_TRUE(position.cells[cell] >= 0 && position.cells[cell] <= 2) << "cell " << cell;
        if (position.cells[cell] != 0) {
            setCell(*fresh, {cell / kBoardSize, cell % kBoardSize, position.cells[cell]});
        }
    }
    EXPECT_TRUE(samePosition(position, *fresh)) << "an evaluation that differs from a fresh one";
}

void replay(Session& run, const std::string& bytes) {
    Input input = inputFromMemory(bytes);
    Output sink{nullptr, &run.output};
    EXPECT_EQ(commandLoop(run.engine, input, sink), 0);
    expectReplies(run.output, run.watch.thinks);
    expectRebuiltAlike(run.engine.position);
    ASSERT_TRUE(run.engine.ownColour == 1 || run.engine.ownColour == 2);
    run.final.move = {-1, -1, run.engine.ownColour};
    run.final.moved = run.engine.think(run.final.move);
}

// The reference session, which stops at the first think beyond its reach: the result is that
// think's Threat records, 0 when the whole session was replayed.
int replayReference(Session& reference, const std::string& bytes) {
    try {
        SCOPED_TRACE("the reference search at the compared depth");
        replay(reference, bytes);
    } catch (const BeyondReach& beyond) {
        return beyond.threats;
    }
    return 0;
}

struct Comparison {
    std::size_t thinks = 0;  // the thinks the two searches agreed on, the final one included
    bool whole = false;      // the sessions were compared to their end
};

// Both sessions ran the same commands with the same answers up to the reference's first think
// beyond reach, or the brain's first think on which the budget stopped a solver call; past
// both, and with neither, they wrote the same replies and left the same state.
Comparison expectAgreement(const Session& brain, const Session& reference, int beyondReach) {
    const std::vector<Think>& own = brain.watch.thinks;
    const std::vector<Think>& compared = reference.watch.thinks;
    EXPECT_LE(compared.size(), own.size());
    std::size_t exact = 0;
    while (exact < std::min(compared.size(), own.size()) && !own[exact].capped) ++exact;
    for (std::size_t i = 0; i < exact; ++i) {
        EXPECT_EQ(own[i].moved, compared[i].moved) << "think " << i;
        EXPECT_EQ(own[i].move.x, compared[i].move.x) << "think " << i;
        EXPECT_EQ(own[i].move.y, compared[i].move.y) << "think " << i;
    }
    if (exact < compared.size()) return {exact, false};
    EXPECT_EQ(brain.output.compare(0, reference.output.size(), reference.output), 0)
        << "the reference's replies are not where the brain's start";
    if (beyondReach != 0 || exact != own.size()) return {exact, false};
    EXPECT_EQ(brain.output, reference.output);
    EXPECT_TRUE(samePosition(brain.engine.position, reference.engine.position))
        << "the two searches left different positions";
    EXPECT_EQ(brain.engine.random.state, reference.engine.random.state);
    EXPECT_EQ(brain.final.moved, reference.final.moved);
    EXPECT_EQ(brain.final.move.x, reference.final.move.x);
    EXPECT_EQ(brain.final.move.y, reference.final.move.y);
    return {exact + 1, true};
}

// Where the comparison stopped, for the line that the test prints.
std::string comparedUpTo(const Comparison& comparison, const Session& brain,
                         const Session& reference, int beyondReach) {
    std::string line =
        "compared " + std::to_string(comparison.thinks) + " thinks with the reference";
    if (comparison.whole) return line + ", to the end of the session";
    if (beyondReach != 0 && comparison.thinks == reference.watch.thinks.size()) {
        return line + ", then one of " + std::to_string(beyondReach) +
               " Threat records, beyond its reach";
    }
    if (comparison.thinks < brain.watch.thinks.size())
        return line + ", then a solver call on the budget";
    return line;
}

// A replay compares what fuzz/compared.txt says it does: a think that the reference stops
// reaching, or one it starts reaching, is a change to look into and to list.
void expectListedComparison(const Finding& finding, const Comparison& comparison) {
    if (finding.compared == kEveryThink) {
        EXPECT_TRUE(comparison.whole)
            << "listed as compared to its end in fuzz/compared.txt, compared " << comparison.thinks
            << " thinks";
    } else {
        EXPECT_FALSE(comparison.whole) << "compared to its end, not listed so in fuzz/compared.txt";
        EXPECT_EQ(comparison.thinks, static_cast<std::size_t>(finding.compared))
            << "thinks compared with the reference, against the count in fuzz/compared.txt";
    }
}

// A session's thinks for the line that the test prints.
std::string thinksAt(const Session& run, const char* how) {
    char line[160];
    std::snprintf(line, sizeof line, "%zu thinks at depth %d%s, the slowest %.1f ms",
                  run.watch.thinks.size(), run.engine.searchDepth, how, run.watch.slowestMs);
    return line;
}

// Replays one finding as its kind asks, checks it and prints what it compared (figures, not
// checks: timed assertions have no place in a test).
void replayFinding(const Finding& finding) {
    std::string bytes = readFinding(finding);
    std::string figures;
    if (finding.replay == Replay::BothDepths) {
        Session& own = freshSession(Slot::Own, kRootDepth);
        {
            SCOPED_TRACE("the brain's search at its own depth");
            replay(own, bytes);
        }
        figures += thinksAt(own, "") + "; ";
    }
    bool budget = finding.replay == Replay::SolverBudget;
    Session& brain = freshSession(Slot::Compared, kCompareDepth);
    if (budget) {
        brain.searchHooks.recordCap = kBudgetRecords;
        brain.watch.cappedCalls = &brain.searchHooks.cappedCalls;
    }
    {
        SCOPED_TRACE(budget
                         ? "the brain's search at the compared depth, each solver call on a budget"
                         : "the brain's search at the compared depth");
        replay(brain, bytes);
    }
    figures += thinksAt(brain, budget ? " with each solver call on a budget" : "") + "; ";
    if (budget) {
        figures += std::to_string(brain.searchHooks.cappedCalls) + " solver calls stopped; ";
    }
    Session& reference = freshSession(Slot::Reference, kCompareDepth);
    int beyondReach = replayReference(reference, bytes);
    Comparison comparison = expectAgreement(brain, reference, beyondReach);
    expectListedComparison(finding, comparison);
    std::printf("replay: %s: %s%s\n", finding.path.c_str(), figures.c_str(),
                comparedUpTo(comparison, brain, reference, beyondReach).c_str());
}

class EveryThinkCompared : public ::testing::TestWithParam<Finding> {};
class FirstThinksCompared : public ::testing::TestWithParam<Finding> {};
class NoThinkCompared : public ::testing::TestWithParam<Finding> {};

TEST_P(EveryThinkCompared, ChecksHoldAndSearchesAgree) {
    replayFinding(GetParam());
}

TEST_P(FirstThinksCompared, ChecksHoldAndSearchesAgree) {
    replayFinding(GetParam());
}

TEST_P(NoThinkCompared, ChecksHold) {
    replayFinding(GetParam());
}

TEST(FuzzReplayFiles, TheFindingsAreThere) {
    std::vector<Finding> all = findings();
    EXPECT_FALSE(all.empty()) << "no file in " << QUINTET_SOURCE_DIR << "/fuzz/crashes";
    for (const std::string& path : onSolverBudget()) {
        bool found = std::any_of(all.begin(), all.end(), [&](const Finding& finding) {
            return finding.path == path && finding.replay == Replay::SolverBudget;
        });
        EXPECT_TRUE(found) << "listed in solver_budget.txt but not a finding: " << path;
    }
    for (const auto& [path, count] : comparedFindings()) {
        bool found = std::any_of(all.begin(), all.end(),
                                 [&](const Finding& finding) { return finding.path == path; });
        EXPECT_TRUE(found) << "listed in compared.txt but not a finding: " << path;
        EXPECT_TRUE(count == kEveryThink || count > 0) << "a count in compared.txt: " << path;
    }
}

// How the finding is replayed, then its path below fuzz/, with every character outside
// [A-Za-z0-9] made an underscore.
std::string testName(const ::testing::TestParamInfo<Finding>& info) {
    const char* how = info.param.replay == Replay::BothDepths      ? "Depths6And3_"
                      : info.param.replay == Replay::ComparedDepth ? "Depth3_"
                                                                   : "Depth3OnBudget_";
    std::string name = info.param.path;
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) c = '_';
    }
    return how + name;
}

void PrintTo(const Finding& finding, std::ostream* out) {
    *out << finding.path;
}

INSTANTIATE_TEST_SUITE_P(Findings, EveryThinkCompared,
                         ::testing::ValuesIn(findingsComparedOn(kEveryThink)), testName);
INSTANTIATE_TEST_SUITE_P(Findings, FirstThinksCompared, ::testing::ValuesIn(findingsComparedOn(1)),
                         testName);
INSTANTIATE_TEST_SUITE_P(Findings, NoThinkCompared, ::testing::ValuesIn(findingsComparedOn(0)),
                         testName);

}  // namespace
}  // namespace quintet
