// Candidate cells for the side to move, read off its threat levels, in the order the search
// tries them.
#pragma once

#include "eval/position.h"

namespace quintet {

// The first pass takes at most every cell and the second every level-3 cell again.
constexpr int kMoveListCapacity = 2 * kCellCount;

struct MoveList {
    Move moves[kMoveListCapacity];
};

// The candidates of `colour` in the order the search tries them, read from the cell levels and
// levelled cells that setCell keeps; minimumLevel must be at least 1, as the search passes it.
int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel);

}  // namespace quintet
