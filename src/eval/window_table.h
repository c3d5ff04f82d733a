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

// The scan of a line of `count` codes (positions past the end read as empty): one lookup per
// position; a match that fits on the line is passed to onMatch(position, pattern, patternId)
// and moves the scan on by its stride; one that does not fit moves it on by one, and no
// shorter pattern is tried there.
template <typename OnMatch>
void scanLine(const int8_t* codes, int count, OnMatch&& onMatch) {
    int window = 0;
    for (int i = 0; i < kWindowCells; ++i) window = window * 4 + (i < count ? codes[i] : 0);
    for (int pos = 0; pos < count;) {
        int advance = 1;
        int id = gWindowTable.patternIds[window];
        if (id != 0) {
            const Pattern& pattern = gCatalogue.patterns[(id > 0 ? id : -id) - 1];
            if (pos + pattern.length <= count) {
                onMatch(pos, pattern, id);
                advance = pattern.stride;
            }
        }
        for (; advance > 0; --advance) {
            int next = pos + kWindowCells < count ? codes[pos + kWindowCells] : 0;
            window = ((window & kWindowKeepMask) << 2) | next;
            ++pos;
        }
    }
}

}  // namespace quintet
