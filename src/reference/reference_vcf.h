// The reference VCF solver: the Threat records read off the lines and the walk that tries every
// record in list order, as literally as it can be written.
#pragma once

#include <cstdint>

#include "eval/position.h"
#include "reference/reference_search.h"
#include "search/threat_walk.h"

namespace quintet {

void collectLineThreats(const int8_t* cells, int x0, int y0, int dx, int dy, int lineLength,
                        ThreatList& list, SearchCounters& counters);
void placeAndCollect(int8_t* cells, const Move& move, ThreatList& list, SearchCounters& counters);
// The list a search starts from, in `list`: every stone, in cell order, walks its four lines.
// The cells keep their values.
void collectStartUpThreats(int8_t* cells, ThreatList& list, SearchCounters& counters);
bool searchVcf(int8_t* cells, Colour attacker, Move* move, ThreatList& list, int lastThreat,
               SearchCounters& counters);

// True when `attacker` wins by continuous fours on the search's Position, with its first move
// in `move` when one is passed. The cells are as before on return; the evaluation is never
// touched.
bool findVcfReference(ReferenceSearch& search, Colour attacker, Move* move);

}  // namespace quintet
