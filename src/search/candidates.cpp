// Candidate selection: the most urgent cells in scan order, then every level-3 cell again.
#include "search/candidates.h"

#include "eval/checks.h"

namespace quintet {

int collectCandidates(const Position& position, Colour colour, MoveList& list, int minimumLevel) {
    int count = 0;
    QUINTET_ASSERT(colour == 1 || colour == 2);
    QUINTET_ASSERT(minimumLevel >= 1);
    visitCandidates(position, colour, minimumLevel, true, [&](int cell) {
        QUINTET_ASSERT(count < kMoveListCapacity);
        list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        return true;
    });
    return count;
}

}  // namespace quintet
