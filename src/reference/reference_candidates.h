// The reference candidate selection: the two passes over every cell, written out plainly, to
// check the brain's selection against.
#pragma once

#include "eval/position.h"
#include "search/candidates.h"

namespace quintet {

// The cell level is taken as the largest of the four direction levels of the colour.
int collectCandidatesReference(const Position& position, Colour colour, MoveList& list,
                               int minimumLevel);

}  // namespace quintet
