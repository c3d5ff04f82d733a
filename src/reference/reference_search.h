// The reference search: the move choice written out literally (a VCF win when there is one,
// else a depth-6 negamax over every candidate of every node), with the reference VCF solver
// and candidate selection. The brain's own search must match it exactly; this code is linked
// only into the tests, the bench program and the fuzz targets.
#pragma once

#include "eval/position.h"
#include "search/candidates.h"
#include "search/random_source.h"
#include "search/search_common.h"
#include "search/search_hooks.h"
#include "search/threat_walk.h"

namespace quintet {

// What the reference search works on: the Position and generator, one list per depth (a
// deeper call fills its own list while its caller still walks the one above), and the
// solver's Threat list.
struct ReferenceSearch {
    Position* position;
    RandomSource* random;
    MoveList lists[kRootDepth + 1];
    ThreatList threats;
    SearchCounters counters;
    SearchHooks engineHooks;  // what makes an Engine think with this search (useReferenceSearch)
};

float referenceNegamax(ReferenceSearch& search, int depth, Colour colour, Move* best,
                       int minimumLevel);

// The reference move choice for move.colour: false, with `move` untouched, on a full board.
bool thinkReference(ReferenceSearch& search, Move& move, int rootDepth = kRootDepth);

}  // namespace quintet
