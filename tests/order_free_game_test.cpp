// The order-free game of tests/order_free_game.h: never "no win" where the brain's solver wins
// (the bench suite and seeded random games, both attackers), and a table of small positions that
// show each of its rules.
#include "order_free_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../bench/bench_suite.h"
#include "eval/position.h"
#include "exhaustive_vcf.h"
#include "search/vcf.h"
#include "support.h"

namespace quintet {
namespace {

// Far more than any win met below needs (each takes fewer than 300 nodes).
constexpr int64_t kNodeLimit = 1 << 16;

std::string cellName(int cell) {
    std::string name = "(";
    name += std::to_string(cell / kBoardSize);
    name += ", ";
    name += std::to_string(cell % kBoardSize);
    return name + ")";
}

// A win of the game is a line of tries each on two empty cells, after which the attacker's
// stone on the five cell completes five: checked on the board itself, without the walks.
void expectTriesEndInFive(const int8_t* start, Colour attacker, const OrderFreeResult& game,
                          const std::string& what) {
    int8_t cells[kCellCount];
    std::copy(start, start + kCellCount, cells);
    for (const OrderFreeTry& t : game.tries) {
        ASSERT_TRUE(cells[t.attackerCell] == 0 && cells[t.defenderCell] == 0)
            << what << ": a try on a taken cell, " << cellName(t.attackerCell);
        cells[t.attackerCell] = static_cast<int8_t>(attacker);
        cells[t.defenderCell] = static_cast<int8_t>(opponent(attacker));
    }
    ASSERT_TRUE(game.fiveCell >= 0 && cells[game.fiveCell] == 0) << what;
    cells[game.fiveCell] = static_cast<int8_t>(attacker);
    bool five = false;
    const int steps[kDirectionCount][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    int x = game.fiveCell / kBoardSize, y = game.fiveCell % kBoardSize;
    for (const auto& step : steps) {
        int run = 1;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int k = 1; k < 5; ++k) {
                int cx = x + sign * k * step[0], cy = y + sign * k * step[1];
                if (cx < 0 || cx >= kBoardSize || cy < 0 || cy >= kBoardSize ||
                    cells[cellIndex(cx, cy)] != attacker) {
                    break;
                }
                ++run;
            }
        }
        five = five || run >= 5;
    }
    EXPECT_TRUE(five) << what << ": no five at " << cellName(game.fiveCell);
}

std::vector<Move> with(std::vector<Move> stones, const std::vector<Move>& more) {
    stones.insert(stones.end(), more.begin(), more.end());
    return stones;
}

// The defender's stones at x = 7, 8 and 9 of each row: a three that a stone in column 10 makes
// a four.
std::vector<Move> defenderThrees(const std::vector<int>& rows) {
    std::vector<Move> stones;
    for (int y : rows) stones.insert(stones.end(), {{7, y, 2}, {8, y, 2}, {9, y, 2}});
    return stones;
}

const std::vector<Move> kOpenThree = {{10, 7, 1}, {10, 8, 1}, {10, 9, 1}};

// Colour 1 wins with (9, 10), (11, 10) and then the open four (9, 8) on the diagonal x - y = 1,
// but the solver tries (9, 8) only through the Threat (9, 8)-(12, 11), and the record that
// would complete five at (7, 6) came before it in the same try and has no later copy.
const std::vector<Move> kWinThroughAnEarlierRecord = {
    {5, 6, 1},   {6, 10, 1}, {8, 7, 1}, {8, 10, 1}, {10, 9, 1},
    {10, 10, 1}, {5, 5, 2},  {5, 8, 2}, {7, 7, 2},  {7, 9, 2}};

// Column 10 holds, from y = 1, X O O O . . X X X: the defender's closed three has the Threat
// (10, 5)-(10, 6), the same squares as one of the attacker's. The answers at (10, 10) and
// (10, 11) make fours in rows 10 and 11, so the attacker's only win is (10, 6) answered at
// (10, 5), on the square of the defender's Threat whose other square the attacker just took.
const std::vector<Move> kSharedSquares =
    with({{10, 1, 1}, {10, 2, 2}, {10, 3, 2}, {10, 4, 2}, {10, 7, 1}, {10, 8, 1}, {10, 9, 1}},
         defenderThrees({10, 11}));

// Column 9 reads X . . X X . X X from y = 3, and a closed three on the falling diagonal x + y =
// 21 ends at (9, 12). Which Threats the column's walk lists depends on the trial stones on it
// (they shift the scan's strides), so the tries' orders list different records: the solver wins
// with (9, 12) first, and a game that listed only the walks of its own path, while it remembered
// states by their cells alone, said no win.
const std::vector<Move> kRecordsOfEarlierLineStates = {{9, 3, 1},   {9, 6, 1},  {9, 7, 1},
                                                       {9, 9, 1},   {9, 10, 1}, {10, 11, 1},
                                                       {11, 10, 1}, {13, 8, 1}, {14, 7, 2}};

TEST(OrderFreeGameTest, EachRuleOnASmallPosition) {
    struct Case {
        const char* what;
        std::vector<Move> stones;
        bool solverWins;
        OrderFreeAnswer game;
        int64_t nodeLimit;
        FourAnswer real;  // the exhaustive judge's answer
    };
    const Case cases[] = {
        {"an empty board", {}, false, OrderFreeAnswer::NoWin, kNodeLimit, FourAnswer::NoWin},
        {"an open three", kOpenThree, true, OrderFreeAnswer::Wins, kNodeLimit, FourAnswer::Wins},
        {"an open three, one node allowed", kOpenThree, true, OrderFreeAnswer::Unknown, 1,
         FourAnswer::Wins},
        {"a closed three",
         {{10, 6, 2}, {10, 7, 1}, {10, 8, 1}, {10, 9, 1}},
         false,
         OrderFreeAnswer::NoWin,
         kNodeLimit,
         FourAnswer::NoWin},
        // The answer at (10, 5) is refused; the one at (10, 10) wins.
        {"one answer makes a four", with(kOpenThree, defenderThrees({5})), true,
         OrderFreeAnswer::Wins, kNodeLimit, FourAnswer::Wins},
        // Without its refusals the game would win at once. A real win stops the defender's four
        // with a four of the attacker's, which neither the solver nor the game plays.
        {"every answer makes a four", with(kOpenThree, defenderThrees({5, 6, 10, 11})), false,
         OrderFreeAnswer::NoWin, kNodeLimit, FourAnswer::Wins},
        {"a defender's Threat whose other square is the attacker's refuses nothing", kSharedSquares,
         true, OrderFreeAnswer::Wins, kNodeLimit, FourAnswer::Wins},
        {"a record that only another order of the tries lists", kRecordsOfEarlierLineStates, true,
         OrderFreeAnswer::Wins, kNodeLimit, FourAnswer::Wins},
        // A real win, which the game finds.
        {"a win the solver's list order misses", kWinThroughAnEarlierRecord, false,
         OrderFreeAnswer::Wins, kNodeLimit, FourAnswer::Wins},
    };
    auto position = std::make_unique<Position>();
    auto solver = std::make_unique<VcfSolver>();
    clearVcfSolver(*solver);
    auto judge = makeExhaustiveVcf();
    for (const Case& c : cases) {
        clearPosition(*position);
        for (const Move& stone : c.stones) setCell(*position, stone);
        EXPECT_EQ(findVcf(*solver, *position, 1, nullptr), c.solverWins) << c.what;
        OrderFreeResult game = orderFreeGame(position->cells, 1, c.nodeLimit);
        EXPECT_EQ(game.answer, c.game) << c.what;
        EXPECT_LE(game.nodes, c.nodeLimit) << c.what;
        if (game.answer == OrderFreeAnswer::Wins) {
            expectTriesEndInFive(position->cells, 1, game, c.what);
        } else {
            EXPECT_TRUE(game.tries.empty() && game.fiveCell == -1) << c.what;
        }
        EXPECT_EQ(exhaustiveVcf(*judge, position->cells, 1, 100000), c.real) << c.what;
    }
}

struct Tally {
    int solverWins = 0, gameNoWins = 0;
};

// The game on the position for both attackers, against the brain's solver.
void compareWithSolver(VcfSolver& solver, Position& position, const std::string& what,
                       Tally& tally) {
    for (Colour attacker = 1; attacker <= 2; ++attacker) {
        std::string where = what + ", attacker " + std::to_string(attacker);
        bool wins = findVcf(solver, position, attacker, nullptr);
        OrderFreeResult game = orderFreeGame(position.cells, attacker, kNodeLimit);
        tally.solverWins += wins;
        tally.gameNoWins += game.answer == OrderFreeAnswer::NoWin;
        if (wins) {
            ASSERT_EQ(game.answer, OrderFreeAnswer::Wins)
                << where << ", " << game.nodes << " nodes";
        }
        if (game.answer == OrderFreeAnswer::Wins)
            expectTriesEndInFive(position.cells, attacker, game, where);
    }
}

TEST(OrderFreeGameTest, NeverSaysNoWinWhereTheSolverWins) {
    auto position = std::make_unique<Position>();
    auto solver = std::make_unique<VcfSolver>();
    clearVcfSolver(*solver);
    Tally tally;
    for (const BenchPosition& entry : kBenchSuite) {
        layBenchPosition(*position, entry.moves);
        compareWithSolver(*solver, *position, entry.name, tally);
    }
    // Games of random moves near the stones, as the free-fours proof's test plays them, every
    // fourth position of each: 300 boards.
    uint64_t state = 2027;
    int boards = 0;
    for (int game = 0; boards < 300; ++game) {
        clearPosition(*position);
        setCell(*position, {10, 10, 1});
        for (int ply = 1; ply < 80 && boards < 300; ++ply) {
            int cell = randomNearCell(position->cells, ply, state);
            if (cell < 0) break;
            setCell(*position, {cell / kBoardSize, cell % kBoardSize, 1 + ply % 2});
            if (ply % 4 == 0) {
                ++boards;
                std::string what = "game ";
                what += std::to_string(game) + ", ply " + std::to_string(ply);
                compareWithSolver(*solver, *position, what, tally);
            }
            if (std::abs(position->totalScore) > 5000) break;
        }
    }
    // Not idle: the solver wins on many of these, and the game settles many others.
    EXPECT_GT(tally.solverWins, 100);
    EXPECT_GT(tally.gameNoWins, 100);
}

}  // namespace
}  // namespace quintet
