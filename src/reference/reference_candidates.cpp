// The reference candidate selection: a first pass that keeps the most urgent cells seen so far
// (restarting the list at a new best of 6 or more), then every level-3 cell again.
#include "reference/reference_candidates.h"

#include "eval/checks.h"
#include "eval/pattern_catalogue.h"

namespace quintet {
namespace {

int cellLevel(const Position& position, Colour colour, int cell) {
    const int8_t* levels = position.levels[colour][cell];
    int best = levels[0];
    for (int d = 1; d < kDirectionCount; ++d) best = levels[d] > best ? levels[d] : best;
    return best;
}

}  // namespace

int collectCandidatesReference(const Position& position, Colour colour, MoveList& list,
                               int minimumLevel) {
    int count = 0;
    int runningBest = 0;
    for (int cell = 0; cell < kCellCount; ++cell) {
        int level = cellLevel(position, colour, cell);
        if (level > runningBest) {
            if (level >= MarkBlockOpenThree) count = 0;
            runningBest = level;
        }
        bool urgent =
            level >= runningBest || (runningBest == MarkThreeFromTwo && level == MarkMinor);
        if (level >= minimumLevel && urgent) {
            QUINTET_ASSERT(count < kMoveListCapacity);
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cellLevel(position, colour, cell) == MarkFourFromClosedThree) {
            QUINTET_ASSERT(count < kMoveListCapacity);
            list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        }
    }
    return count;
}

}  // namespace quintet
