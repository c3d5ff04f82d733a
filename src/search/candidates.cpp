// Candidate selection: the most urgent cells in scan order, then every level-3 cell again.
#include "search/candidates.h"

namespace quintet {

int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel) {
    int count = 0;
    visitCandidates(position, colour, minimumLevel, true, [&](int cell) {
        list.moves[count++] = {cell / kBoardSize, cell % kBoardSize, colour};
        return true;
    });
    return count;
}

}  // namespace quintet
