// The window table: the patternId of every window of 8 consecutive line cells (2 bits a cell,
// the first cell in the top bits), built once from the pattern catalogue.
#pragma once

#include <cstdint>

#include "eval/pattern_catalogue.h"

namespace quintet {

constexpr int kWindowCells = 8;
constexpr int kWindowCount = 1 << (2 * kWindowCells);
constexpr int kWindowKeepMask = (1 << (2 * (kWindowCells - 1))) - 1;

// A patternId is k + 1 for a colour-1 match of entry k, -(k + 1) for its twin, 0 for none; it
// fits a byte, which keeps the table at 64 KiB.
struct WindowTable {
    int8_t patternIds[kWindowCount];
};

void buildWindowTable(WindowTable& table, const PatternCatalogue& catalogue);

// The two process-wide tables, read-only once `buildEvaluationTables` has run.
extern PatternCatalogue gCatalogue;
extern WindowTable gWindowTable;

// Builds the catalogue, then the window table; later calls do nothing.
void buildEvaluationTables();

}  // namespace quintet
