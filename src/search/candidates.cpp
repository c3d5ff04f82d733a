// Candidate selection: the most urgent cells in scan order, then every level-3 cell again.
#include "search/candidates.h"

#include <bit>

#include "eval/pattern_catalogue.h"

namespace quintet {
namespace {

constexpr int kRestartLevel = MarkBlockOpenThree;

// Both passes, over the cells that forEachCell visits in scan order, with their levels.
template <typename ForEachCell, typename CellLevel>
int collectInScanOrder(int colour, MoveList& list, int minimumLevel, ForEachCell forEachCell,
                       CellLevel cellLevel) {
    int count = 0;
    int runningBest = 0;
    forEachCell([&](int cell) {
        int level = cellLevel(cell);
        if (level > runningBest) {
            if (level >= kRestartLevel) count = 0;
            runningBest = level;
        }
        bool urgent =
            level >= runningBest || (runningBest == MarkThreeFromTwo && level == MarkMinor);
        if (level >= minimumLevel && urgent) {
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    });
    forEachCell([&](int cell) {
        if (cellLevel(cell) == MarkFourFromClosedThree) {
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    });
    return count;
}

}  // namespace

// Cells of level 0 neither change the running best nor are taken (the minimum level is at
// least 1), so both passes can visit only the cells whose level is set, in the same order.
int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel) {
    const uint64_t* levelled = position.levelledCells[colour];
    auto levelledCells = [&](auto visit) {
        for (int w = 0; w < kCellWords; ++w) {
            for (uint64_t bits = levelled[w]; bits != 0; bits &= bits - 1) {
                visit(w * 64 + std::countr_zero(bits));
            }
        }
    };
    const int8_t* levels = position.cellLevels[colour];
    return collectInScanOrder(colour, list, minimumLevel, levelledCells,
                              [&](int cell) { return levels[cell]; });
}

}  // namespace quintet
