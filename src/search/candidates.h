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

// The literal selection: the cell level is taken as the largest of the four direction levels.
int collectCandidates(const Position& position, int colour, MoveList& list, int minimumLevel);

// The same list, read from the cell levels and levelled cells that setCell keeps; for a
// minimumLevel of at least 1, the only one the search uses.
int collectCandidatesFast(const Position& position, int colour, MoveList& list, int minimumLevel);

}  // namespace quintet
