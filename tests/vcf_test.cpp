// The VCF solvers: the Threat records read off the board at the start of a search, the answers
// on hand-built positions, a long win played out four by four and a crowded board, and the
// position left exactly as it was by every call. Every solver in kSolvers must give the reference
// solver's answers.
#include "search/vcf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "eval/pattern_catalogue.h"
#include "reference/reference_vcf.h"
#include "support.h"

namespace quintet {
namespace {

using Stone = Move;

// A Threat without its used mark, in ints, so that lists compare and print readably.
struct Record {
    int firstX, firstY, secondX, secondY, owner;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "(" << r.firstX << "," << r.firstY << ")-(" << r.secondX << "," << r.secondY
               << ") of colour " << r.owner;
}

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.x << "," << c.y << ")";
}

std::vector<Record> times(int copies, const std::vector<Record>& group) {
    std::vector<Record> all;
    for (int i = 0; i < copies; ++i) all.insert(all.end(), group.begin(), group.end());
    return all;
}

std::vector<Record> join(std::vector<Record> first, const std::vector<Record>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Stone> with(std::vector<Stone> stones, const std::vector<Stone>& more) {
    stones.insert(stones.end(), more.begin(), more.end());
    return stones;
}

void lay(Position& position, const std::vector<Stone>& stones) {
    clearPosition(position);
    for (const Stone& s : stones) setCell(position, {s.x, s.y, s.colour});
}

// The list as a search starts it: every stone, in x-major order, walks its four lines on a copy
// of the cells.
const ThreatList& startUpList(const Position& position) {
    static ThreatList list;  // far too large for the stack
    int8_t cells[kCellCount];
    std::memcpy(cells, position.cells, sizeof cells);
    SearchCounters counters;
    collectStartUpThreats(cells, list, counters);
    return list;
}

std::vector<Record> recordsOf(const ThreatList& list) {
    std::vector<Record> records;
    for (int i = 0; i < list.count; ++i) {
        const Threat& t = list.threats[i];
        EXPECT_EQ(t.used, 0) << "record " << i;
        records.push_back({t.firstX, t.firstY, t.secondX, t.secondY, t.owner});
    }
    return records;
}

// The cells where `colour` would complete five, in cell order.
std::vector<Cell> fiveCells(const Position& position, Colour colour) {
    std::vector<Cell> cells;
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            if (position.levels[colour][cell][d] == MarkFive) {
                cells.push_back({cell / kBoardSize, cell % kBoardSize});
                break;
            }
        }
    }
    return cells;
}

const std::vector<Record> kOpenThreeRecords = {
    {10, 5, 10, 6, 1}, {10, 6, 10, 10, 1}, {10, 10, 10, 11, 1}};

const std::vector<Stone> kOpenThree = {{10, 7, 1}, {10, 8, 1}, {10, 9, 1}};
// The defender's stones at x = 7, 8 and 9 of each row: a three that a stone in column 10 makes
// a four.
std::vector<Stone> defenderThrees(const std::vector<int>& rows) {
    std::vector<Stone> stones;
    for (int y : rows) stones.insert(stones.end(), {{7, y, 2}, {8, y, 2}, {9, y, 2}});
    return stones;
}

const std::vector<Stone> kCounterFour = with(kOpenThree, defenderThrees({5}));
// Every square of the attacker's Threats is in such a row: every forced answer makes a four.
const std::vector<Stone> kEveryAnswerFours = with(kOpenThree, defenderThrees({5, 6, 10, 11}));
const std::vector<Stone> kClosedThree = {{10, 6, 2}, {10, 7, 1}, {10, 8, 1}, {10, 9, 1}};
const std::vector<Stone> kClosedFour = {{10, 5, 2}, {10, 6, 1}, {10, 7, 1}, {10, 8, 1}, {10, 9, 1}};
const std::vector<Stone> kThreeAtLineEnd = {{10, 14, 2}, {10, 15, 1}, {10, 16, 1}, {10, 17, 1}};
// On the falling diagonal x + y = 7, from (7, 0) to (0, 7).
const std::vector<Stone> kFallingDiagonal = {{4, 3, 1}, {3, 4, 1}, {1, 6, 1}};
// On the six-cell diagonal x + y = 5: the first window already reaches past the line's end.
const std::vector<Stone> kShortDiagonal = {{4, 1, 1}, {3, 2, 1}, {2, 3, 1}};
// A four of the attacker in column 15, closed at (15, 4), with five at (15, 9).
const std::vector<Stone> kAttackerFour = {
    {15, 4, 2}, {15, 5, 1}, {15, 6, 1}, {15, 7, 1}, {15, 8, 1}};
// A four of the defender in column 5, closed at (5, 9), with five at (5, 14).
const std::vector<Stone> kDefenderFour = {
    {5, 9, 1}, {5, 10, 2}, {5, 11, 2}, {5, 12, 2}, {5, 13, 2}};

// Colour 1 wins with (9, 10), (11, 10) and then the open four (9, 8) on the diagonal x - y = 1,
// but (9, 8) is tried through the Threat (9, 8)-(12, 11), and the record that would complete
// five at (7, 6) came before it in the same try and has no later copy. The other way round,
// the defender's answer at (7, 6) makes a four in column 7.
const std::vector<Stone> kWinThroughAnEarlierRecord = {
    {5, 6, 1},   {6, 10, 1}, {8, 7, 1}, {8, 10, 1}, {10, 9, 1},
    {10, 10, 1}, {5, 5, 2},  {5, 8, 2}, {7, 7, 2},  {7, 9, 2}};

// Colour 1 wins with (11, 9) first, and its later fours are records that the tries append
// behind records which the tries before them left unplayable: a solver that passed over the
// unplayable ones by links kept from before those records were appended missed the win.
const std::vector<Stone> kWinBehindFilledRecords = {{7, 5, 1},   {7, 8, 1},  {8, 11, 1},
                                                    {11, 6, 1},  {11, 8, 1}, {11, 10, 1},
                                                    {12, 11, 1}, {15, 13, 1}};

// Five fours in a chain, each closed three completed by the four before it, the last one a
// double four with the closed three of row 6: a win on the attacker's sixth move, and none
// sooner. Its forced line is kLongWinLine.
const std::vector<Stone> kLongWin = {{4, 3, 1},  {4, 4, 1},   {5, 3, 1},   {5, 5, 1},  {6, 3, 1},
                                     {7, 6, 1},  {8, 6, 1},   {10, 7, 1},  {11, 8, 1}, {13, 8, 1},
                                     {14, 7, 1}, {16, 6, 1},  {17, 6, 1},  {18, 6, 1}, {1, 3, 2},
                                     {2, 2, 2},  {5, 6, 2},   {7, 3, 2},   {8, 5, 2},  {8, 8, 2},
                                     {11, 6, 2}, {11, 10, 2}, {14, 11, 2}, {17, 4, 2}, {19, 6, 2}};

struct Exchange {
    Move four;    // the attacker's move
    Move answer;  // the defender's only reply: the cell where the four would become five
};

const Exchange kLongWinLine[] = {{{3, 3, 1}, {2, 3, 2}},
                                 {{6, 6, 1}, {7, 7, 2}},
                                 {{9, 6, 1}, {10, 6, 2}},
                                 {{12, 9, 1}, {13, 10, 2}},
                                 {{15, 6, 1}, {-1, -1, 0}}};

// 110 stones with no four on the board, laid so that the lines through the stones are full of
// threes: every stone's lines are walked once per stone on them, and the start-up list passes a
// thousand records.
const std::vector<std::string> kCrowdedPicture = {
    ".O..X...O...O.......", ".......O....O.X....X", "X..O.O.O.O.O..X.XX..", "X..OX..OOO...XX.X.XO",
    "X....O..OOO....XXX..", "......O....X.O.X.X..", "..XO..O.O.O....X....", "......OO.O..OX..OX..",
    ".....O...OOO....X...", "...XXX..OOO..XOX..XX", "......XOO..O.OO.X...", "........X..O.OO.....",
    ".......OX...O...X.X.", ".......O............", "........XO........X.", "...............OX...",
    "........O.......X...", "X.X.X.X.X.O.OOXXX..X", "........X....X......", "........XX..........",
};

class ThreatRecordTest : public ::testing::Test {
  protected:
    Position position;
};

TEST_F(ThreatRecordTest, StartUpListHoldsOneCopyPerStoneOnTheLine) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"empty board", {}, {}},
        {"open three", kOpenThree, times(3, kOpenThreeRecords)},
        {"defender's three before the attacker's, in x-major order", kCounterFour,
         join(times(3, {{5, 5, 6, 5, 2}, {6, 5, 10, 5, 2}, {10, 5, 11, 5, 2}}),
              times(3, kOpenThreeRecords))},
        {"closed three", kClosedThree, times(4, {{10, 10, 10, 11, 1}})},
        {"four closed on one side", kClosedFour, {}},
        {"closed three ending on the line's last cell", kThreeAtLineEnd,
         times(4, {{10, 18, 10, 19, 1}})},
        {"falling diagonal", kFallingDiagonal, times(3, {{5, 2, 2, 5, 1}, {2, 5, 0, 7, 1}})},
        {"line shorter than a window", kShortDiagonal,
         times(3, {{5, 0, 1, 4, 1}, {1, 4, 0, 5, 1}})},
        {"three whose match would run past the line's end",
         {{10, 16, 1}, {10, 17, 1}, {10, 18, 1}},
         {}},
        {"the same three of colour 2", {{10, 16, 2}, {10, 17, 2}, {10, 18, 2}}, {}},
    };
    for (const Case& c : cases) {
        lay(position, c.stones);
        EXPECT_EQ(recordsOf(startUpList(position)), c.records) << c.name;
    }
}

TEST_F(ThreatRecordTest, CrowdedBoardRunsIntoThousandsOfRecords) {
    lay(position, fromPicture(kCrowdedPicture));
    EXPECT_GT(startUpList(position).count, 1000);
}

// Both solvers behind one signature, each with the state it keeps from call to call.
struct SolverState {
    ReferenceSearch reference;
    VcfSolver fast;
    SearchHooks hooks;  // the fast solver's, set where a test lowers its cap
};

bool findWithReference(SolverState& state, Position& position, Colour attacker, Move* move) {
    state.reference.position = &position;
    return findVcfReference(state.reference, attacker, move);
}

bool findWithFast(SolverState& state, Position& position, Colour attacker, Move* move) {
    return findVcf(state.fast, position, attacker, move);
}

struct Solver {
    const char* name;
    bool (*find)(SolverState&, Position&, int, Move*);
};

void PrintTo(const Solver& solver, std::ostream* out) {
    *out << solver.name;
}

const Solver kSolvers[] = {{"reference", findWithReference}, {"fast", findWithFast}};

class VcfSolverTest : public ::testing::TestWithParam<Solver> {
  protected:
    // Calls the solver and checks that the whole Position, cells, levels, line scores, total
    // and the keys kept beside them, is byte for byte as before.
    int solve(Colour attacker, Move* move) {
        static Position before;
        std::memcpy(&before, &position, sizeof position);
        int result = GetParam().find(*state, position, attacker, move);
        EXPECT_EQ(std::memcmp(&before, &position, sizeof position), 0)
            << "the call left the position changed";
        return result;
    }

    static std::unique_ptr<SolverState> makeState() {
        auto state = std::make_unique<SolverState>();
        clearVcfSolver(state->fast);
        return state;
    }

    Position position;
    std::unique_ptr<SolverState> state = makeState();  // several MiB of memos
};

constexpr Move kUntouched = {-7, -7, -7};

void expectMove(const Move& actual, const Move& expected, const char* name) {
    EXPECT_EQ(actual.x, expected.x) << name;
    EXPECT_EQ(actual.y, expected.y) << name;
    EXPECT_EQ(actual.colour, expected.colour) << name;
}

TEST_P(VcfSolverTest, AnswersOnHandBuiltPositions) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        Colour attacker;
        int result;
        Move move;  // kUntouched when the result is 0
    };
    const Case cases[] = {
        {"empty board", {}, 1, 0, kUntouched},
        // Taking (10, 5) first fails; taking (10, 6) wins a level down with (10, 10).
        {"open three", kOpenThree, 1, 1, {10, 6, 1}},
        {"open three of colour 2", swapColours(kOpenThree), 2, 1, {10, 6, 2}},
        // (10, 6) answered at (10, 5) is abandoned, answered at (10, 10) wins through a later
        // copy of (10, 5)-(10, 6).
        {"answer at (10, 5) makes a four", kCounterFour, 1, 1, {10, 6, 1}},
        {"every answer makes a four", kEveryAnswerFours, 1, 0, kUntouched},
        {"closed three", kClosedThree, 1, 0, kUntouched},
        // The four would complete five at (10, 10), but no Threat describes it.
        {"four closed on one side", kClosedFour, 1, 0, kUntouched},
        {"closed three at the line's end", kThreeAtLineEnd, 1, 0, kUntouched},
        // Four at (2, 5), the answer at (5, 2), five at (0, 7).
        {"falling diagonal", kFallingDiagonal, 1, 1, {2, 5, 1}},
        {"line shorter than a window", kShortDiagonal, 1, 1, {1, 4, 1}},
        {"a win that needs an earlier record", kWinThroughAnEarlierRecord, 1, 0, kUntouched},
        {"a win behind records that the tries filled", kWinBehindFilledRecords, 1, 1, {11, 9, 1}},
        {"the defender's four refuses the search",
         with(with(kOpenThree, kAttackerFour), kDefenderFour), 1, 0, kUntouched},
        {"the attacker's own four does not", with(kOpenThree, kAttackerFour), 1, 1, {10, 6, 1}},
        {"the defender's four refuses colour 2",
         with(swapColours(kOpenThree), swapColours(kDefenderFour)), 2, 0, kUntouched},
    };
    for (const Case& c : cases) {
        lay(position, c.stones);
        Move move = kUntouched;
        EXPECT_EQ(solve(c.attacker, &move), c.result) << c.name;
        expectMove(move, c.move, c.name);
        EXPECT_EQ(solve(c.attacker, nullptr), c.result) << c.name << ", without a Move";
    }
}

TEST_P(VcfSolverTest, LongWinIsPlayedOutFourByFour) {
    lay(position, kLongWin);
    for (const Exchange& step : kLongWinLine) {
        Move move = kUntouched;
        ASSERT_EQ(solve(1, &move), 1) << "before " << step.four.x << "," << step.four.y;
        expectMove(move, step.four, "the attacker's next four");
        setCell(position, move);
        if (step.answer.colour == 0) break;
        ASSERT_EQ(fiveCells(position, 1), (std::vector<Cell>{{step.answer.x, step.answer.y}}));
        setCell(position, step.answer);
    }
    EXPECT_EQ(fiveCells(position, 1), (std::vector<Cell>{{14, 6}, {16, 5}}))
        << "the last four is a double four";
}

TEST_P(VcfSolverTest, CrowdedBoard) {
    lay(position, fromPicture(kCrowdedPicture));
    Move move = kUntouched;
    EXPECT_EQ(solve(1, &move), 1);
    expectMove(move, {0, 0, 1}, "colour 1");
    move = kUntouched;
    EXPECT_EQ(solve(2, &move), 1);
    expectMove(move, {4, 2, 2}, "colour 2");
}

// A search stopped by its limit has no answer: it must write no move, leave the position as it
// was and remember nothing that a later call without a limit would take for an answer.
TEST(VcfLimitTest, StoppedSearchAnswersUnknownAndLeavesNoTrace) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        VcfAnswer stopped;  // with no record to spare past the start-up list
        VcfAnswer answer;
        Move move;
    };
    const Case cases[] = {
        {"a win of seven fours", kLongWin, VcfAnswer::Unknown, VcfAnswer::Wins, {3, 3, 1}},
        {"a closed three, tried and failed", kClosedThree, VcfAnswer::Unknown, VcfAnswer::None,
         kUntouched},
        {"no Threat to try", {}, VcfAnswer::None, VcfAnswer::None, kUntouched},
    };
    auto state = std::make_unique<SolverState>();
    for (const Case& c : cases) {
        clearVcfSolver(state->fast);
        Position position;
        lay(position, c.stones);
        static Position before;
        std::memcpy(&before, &position, sizeof position);
        Move move = kUntouched;
        EXPECT_EQ(findVcfWithin(state->fast, position, 1, &move, 0), c.stopped) << c.name;
        expectMove(move, kUntouched, c.name);
        EXPECT_EQ(std::memcmp(&before, &position, sizeof position), 0) << c.name;
        EXPECT_EQ(findVcfWithin(state->fast, position, 1, &move, kNoRecordLimit), c.answer)
            << c.name << ", without a limit";
        expectMove(move, c.move, c.name);
        EXPECT_EQ(findVcfWithin(state->fast, position, 1, nullptr, 0), c.answer)
            << c.name << ", remembered once answered";
        Move reference = kUntouched;
        EXPECT_EQ(findWithReference(*state, position, 1, &reference), c.answer == VcfAnswer::Wins)
            << c.name;
        expectMove(reference, c.move, c.name);
    }
}

// The cap stops every call, whatever limit the caller gives, as the limit does; findVcf then
// answers no win, and the call leaves nothing that a call without the cap would take for an
// answer. Only the calls that the cap itself stopped are counted as capped.
TEST(VcfLimitTest, CapStopsEveryCallAndLeavesNoTrace) {
    auto state = std::make_unique<SolverState>();
    clearVcfSolver(state->fast);
    state->fast.hooks = &state->hooks;
    Position position;
    lay(position, kLongWin);
    state->hooks.recordCap = 0;
    Move move = kUntouched;
    EXPECT_FALSE(findVcf(state->fast, position, 1, &move));
    expectMove(move, kUntouched, "capped");
    EXPECT_EQ(findVcfWithin(state->fast, position, 1, &move, kNoRecordLimit), VcfAnswer::Unknown);
    EXPECT_EQ(state->hooks.cappedCalls, 2);
    state->hooks.recordCap = 1000000;
    EXPECT_EQ(findVcfWithin(state->fast, position, 1, &move, 0), VcfAnswer::Unknown);
    EXPECT_EQ(state->hooks.cappedCalls, 2) << "a call stopped by its own limit";
    state->hooks.recordCap = kNoRecordLimit;
    EXPECT_TRUE(findVcf(state->fast, position, 1, &move));
    expectMove(move, {3, 3, 1}, "without the cap");
}

INSTANTIATE_TEST_SUITE_P(Solvers, VcfSolverTest, ::testing::ValuesIn(kSolvers),
                         [](const ::testing::TestParamInfo<Solver>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quintet
