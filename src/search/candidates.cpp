// Candidate selection: the most urgent cells in scan order, then every level-3 cell again.
#include "search/candidates.h"

#include <bit>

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
        bool urgent =
            level >= runningBest || (runningBest == MarkThreeFromTwo && level == MarkMinor);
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

template <typename Visit>
void forEachSetCell(const uint64_t* words, Visit visit) {
    for (int w = 0; w < kCellWords; ++w) {
        for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
            visit(w * 64 + std::countr_zero(bits));
        }
    }
}

}  // namespace

int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel) {
    return collectInScanOrder(colour, list, minimumLevel, [&](int cell) {
        return directionMaximum(position.levels[colour][cell]);
    });
}

// Cells of level 0 neither change the running best nor are taken (the minimum level is at
// least 1), so both passes can visit only the cells whose level is set, in the same order.
int collectCandidatesFast(const Position& position, int colour, MoveList& list, int minimumLevel) {
    const int8_t* levels = position.cellLevels[colour];
    const uint64_t* levelled = position.levelledCells[colour];
    int count = 0;
    int runningBest = 0;
    forEachSetCell(levelled, [&](int cell) {
        int level = levels[cell];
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
    forEachSetCell(levelled, [&](int cell) {
        if (levels[cell] == MarkFourFromClosedThree) {
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    });
    return count;
}

}  // namespace quintet
