// The cost of one call of the VCF solvers on fixed positions: a chain of fours that ends in
// nothing, the same chain ending in a double four, a crowded board of 110 stones, and boards
// of closed threes whose fours the reference tries in every order. The
// records counter is the number of Threat records appended per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "eval/position.h"
#include "reference/reference_vcf.h"
#include "search/vcf.h"

namespace quintet {
namespace {

// Five fours in a chain, each closed three completed by the four before it, for colour 1.
const std::vector<Move> kChain = {
    {4, 3, 1},  {4, 4, 1},  {5, 3, 1},  {5, 5, 1},  {6, 3, 1},   {7, 6, 1},   {8, 6, 1},
    {10, 7, 1}, {11, 8, 1}, {13, 8, 1}, {14, 7, 1}, {1, 3, 2},   {2, 2, 2},   {5, 6, 2},
    {7, 3, 2},  {8, 5, 2},  {8, 8, 2},  {11, 6, 2}, {11, 10, 2}, {14, 11, 2}, {17, 4, 2}};

// The closed three that turns the chain's last four into a double four: a win on the sixth
// move.
const std::vector<Move> kChainEnd = {{16, 6, 1}, {17, 6, 1}, {18, 6, 1}, {19, 6, 2}};

// Row y of the picture is the string at index y, its character x the cell (x, y). No four is
// on the board, and the lines through the stones are full of threes.
const std::vector<std::string> kCrowdedPicture = {
    ".O..X...O...O.......", ".......O....O.X....X", "X..O.O.O.O.O..X.XX..", "X..OX..OOO...XX.X.XO",
    "X....O..OOO....XXX..", "......O....X.O.X.X..", "..XO..O.O.O....X....", "......OO.O..OX..OX..",
    ".....O...OOO....X...", "...XXX..OOO..XOX..XX", "......XOO..O.OO.X...", "........X..O.OO.....",
    ".......OX...O...X.X.", ".......O............", "........XO........X.", "...............OX...",
    "........O.......X...", "X.X.X.X.X.O.OOXXX..X", "........X....X......", "........XX..........",
};

std::vector<Move> fromPicture(const std::vector<std::string>& rows) {
    std::vector<Move> stones;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            if (rows[y][x] == 'X') stones.push_back({x, y, 1});
            if (rows[y][x] == 'O') stones.push_back({x, y, 2});
        }
    }
    return stones;
}

std::vector<Move> joined(std::vector<Move> first, const std::vector<Move>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Position laid(const std::vector<Move>& stones) {
    Position position;
    clearPosition(position);
    for (const Move& stone : stones) setCell(position, stone);
    return position;
}

// Both solvers behind one signature: each call returns whether it won and adds the Threat
// records it appended to `records`.
struct Solvers {
    Position position;
    ReferenceSearch reference;
    VcfSolver fast;
};

bool solveReference(Solvers& s, Colour attacker, Move* move, int64_t& records) {
    int64_t before = s.reference.counters.threatRecords;
    bool won = findVcfReference(s.reference, attacker, move);
    records += s.reference.counters.threatRecords - before;
    return won;
}

bool solveFast(Solvers& s, Colour attacker, Move* move, int64_t& records) {
    int64_t before = s.fast.counters.threatRecords;
    bool won = findVcf(s.fast, s.position, attacker, move);
    records += s.fast.counters.threatRecords - before;
    return won;
}

// One iteration is one call. The fast solver remembers answers by the position's keys, so its
// check key is changed before every call: each call then solves afresh, as the first call on a
// new position would.
void BM_Solve(benchmark::State& state, bool (*solve)(Solvers&, int, Move*, int64_t&),
              const std::vector<Move>& stones, Colour attacker) {
    auto s = std::make_unique<Solvers>();
    s->position = laid(stones);
    s->reference.position = &s->position;
    clearVcfSolver(s->fast);
    int64_t records = 0;
    bool won = false;
    for (auto _ : state) {
        ++s->position.check;
        Move move;
        won = solve(*s, attacker, &move, records);
        benchmark::DoNotOptimize(move);
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
    state.counters["win"] = won;
}

// Closed threes laid along columns three cells apart, with no win for colour 1: the reference
// tries their fours in every order its list allows, and its time grows about tenfold with
// each three added. The first six are the largest board of the kind it solves in well under a
// second; the solver gets all nine as well.
struct ClosedThree {
    int x, y, owner;
    const char* cells;  // down the column from (x, y): 'x' the owner's, 'o' the other's
};

const ClosedThree kColumnThrees[] = {
    {7, 13, 1, "oxx.x."}, {1, 6, 1, "oxx.x."},  {7, 1, 2, "oxx.x."},
    {13, 0, 1, "ox.xx."}, {4, 1, 1, "..xxxo"},  {16, 6, 1, "ox.xx."},
    {10, 0, 1, "oxxx.."}, {10, 7, 2, "ox.xx."}, {13, 8, 1, "oxx.x."}};

std::vector<Move> columnThrees(int count) {
    std::vector<Move> stones;
    for (int i = 0; i < count; ++i) {
        const ClosedThree& three = kColumnThrees[i];
        for (int k = 0; three.cells[k] != 0; ++k) {
            if (three.cells[k] == '.') continue;
            Colour colour = three.cells[k] == 'x' ? three.owner : opponent(three.owner);
            stones.push_back({three.x, three.y + k, colour});
        }
    }
    return stones;
}

const std::vector<Move> kLongWin = joined(kChain, kChainEnd);
const std::vector<Move> kCrowded = fromPicture(kCrowdedPicture);

BENCHMARK_CAPTURE(BM_Solve, reference_no_win, solveReference, kChain, 1);
BENCHMARK_CAPTURE(BM_Solve, reference_long_win, solveReference, kLongWin, 1);
BENCHMARK_CAPTURE(BM_Solve, reference_crowded_colour1, solveReference, kCrowded, 1);
BENCHMARK_CAPTURE(BM_Solve, reference_crowded_colour2, solveReference, kCrowded, 2);
BENCHMARK_CAPTURE(BM_Solve, reference_six_column_threes, solveReference, columnThrees(6), 1);
BENCHMARK_CAPTURE(BM_Solve, fast_no_win, solveFast, kChain, 1);
BENCHMARK_CAPTURE(BM_Solve, fast_long_win, solveFast, kLongWin, 1);
BENCHMARK_CAPTURE(BM_Solve, fast_crowded_colour1, solveFast, kCrowded, 1);
BENCHMARK_CAPTURE(BM_Solve, fast_crowded_colour2, solveFast, kCrowded, 2);
BENCHMARK_CAPTURE(BM_Solve, fast_six_column_threes, solveFast, columnThrees(6), 1);
BENCHMARK_CAPTURE(BM_Solve, fast_nine_column_threes, solveFast, columnThrees(9), 1);

}  // namespace
}  // namespace quintet
