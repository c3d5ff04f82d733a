// Candidate selection: the most urgent cells in scan order, then every level-3 cell again.
#include "search/candidates.h"

#include "eval/pattern_catalogue.h"

namespace quintet {
namespace {

constexpr int kRestartLevel = MarkBlockOpenThree;

int directionMaximum(const int8_t* levels) {
    int best = levels[0];
    for (int d = 1; d < kDirectionCount; ++d) best = levels[d] > best ? levels[d] : best;
    return best;
}

// Both passes over per-cell levels, however the caller computes them.
template <typename CellLevel>
int collectInScanOrder(int colour, MoveList& list, int minimumLevel, CellLevel cellLevel) {
    int count = 0;
    int runningBest = 0;
    for (int cell = 0; cell < kCellCount; ++cell) {
        int level = cellLevel(cell);
        if (level > runningBest) {
            if (level >= kRestartLevel) count = 0;
            runningBest = level;
        }
        bool urgent = level >= runningBest || (runningBest == MarkThreeFromTwo && level == MarkMinor);
        if (level >= minimumLevel && urgent) {
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cellLevel(cell) == MarkFourFromClosedThree) {
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    }
    return count;
}

}  // namespace

int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel) {
    return collectInScanOrder(colour, list, minimumLevel, [&](int cell) {
        return directionMaximum(position.levels[colour][cell]);
    });
}

int collectCandidatesFast(const Position& position, int colour, MoveList& list, int minimumLevel) {
    const int8_t* levels = position.cellLevels[colour];
    return collectInScanOrder(colour, list, minimumLevel, [&](int cell) { return levels[cell]; });
}

}  // namespace quintet
