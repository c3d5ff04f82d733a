// The cost of the evaluation on a middle-game position of 30 stones: one trial stone placed and
// taken back with setCell, and the whole board evaluated from scratch.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "eval/position.h"

namespace quintet {
namespace {

// Fifteen stones of each colour around the centre, alternating, with no five on the board.
constexpr Move kMiddleGame[] = {
    {9, 9, 1},   {10, 10, 2}, {9, 10, 1},  {9, 11, 2},  {10, 9, 1}, {8, 9, 2},
    {11, 9, 1},  {12, 9, 2},  {11, 10, 1}, {11, 11, 2}, {10, 8, 1}, {9, 7, 2},
    {12, 10, 1}, {13, 11, 2}, {10, 11, 1}, {10, 12, 2}, {8, 8, 1},  {7, 7, 2},
    {12, 8, 1},  {13, 7, 2},  {11, 7, 1},  {12, 6, 2},  {8, 11, 1}, {7, 12, 2},
    {9, 12, 1},  {8, 13, 2},  {11, 12, 1}, {12, 13, 2}, {8, 10, 1}, {7, 10, 2},
};

Position middleGame(LineEvaluationCache* cache) {
    Position position;
    clearPosition(position, cache);
    for (const Move& move : kMiddleGame) setCell(position, move);
    return position;
}

// Places a stone of alternating colour on each empty cell in turn and removes it again; one
// iteration is both setCell calls.
void BM_SetCellPlaceRemove(benchmark::State& state) {
    auto cache = std::make_unique<LineEvaluationCache>();
    Position position = middleGame(cache.get());
    std::vector<Move> trials;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] == 0) {
            trials.push_back({cell / kBoardSize, cell % kBoardSize, 1 + cell % 2});
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        Move move = trials[next];
        setCell(position, move);
        benchmark::DoNotOptimize(position.totalScore);
        move.colour = 0;
        setCell(position, move);
        benchmark::ClobberMemory();
        next = next + 1 == trials.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_SetCellPlaceRemove);

// Rescans all 118 lines of the position with evaluateLine, each from its start cell.
void BM_EvaluateAllLines(benchmark::State& state) {
    auto cache = std::make_unique<LineEvaluationCache>();
    Position position = middleGame(cache.get());
    struct DirectedLine {
        LineGeometry geometry;
        int direction;
    };
    std::vector<DirectedLine> lines;
    for (int i = 0; i < kBoardSize; ++i) {
        lines.push_back({lineThrough(i, 0, 0), 0});
        lines.push_back({lineThrough(0, i, 1), 1});
        if (i > 0) lines.push_back({lineThrough(i, 0, 2), 2});
        lines.push_back({lineThrough(0, i, 2), 2});
        lines.push_back({lineThrough(i, 0, 3), 3});
        if (i > 0) lines.push_back({lineThrough(kBoardSize - 1, i, 3), 3});
    }
    for (auto _ : state) {
        for (const DirectedLine& line : lines) {
            const LineGeometry& g = line.geometry;
            evaluateLine(position, g.x0, g.y0, g.dx, g.dy, g.count, g.lineIndex, line.direction);
        }
        benchmark::DoNotOptimize(position.totalScore);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_EvaluateAllLines);

// Rebuilds the same position as the engine does when it is handed a board: clear, then one
// setCell per stone.
void BM_ClearAndPlaceAll(benchmark::State& state) {
    auto cache = std::make_unique<LineEvaluationCache>();
    Position position;
    for (auto _ : state) {
        clearPosition(position, cache.get());
        for (const Move& move : kMiddleGame) setCell(position, move);
        benchmark::DoNotOptimize(position.totalScore);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearAndPlaceAll);

}  // namespace
}  // namespace quintet
