// The window table: the patternId of every window of 8 consecutive line cells (2 bits a cell,
// the first cell in the top bits), made from the pattern catalogue at compile time; and the
// scan of a line that reads it.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "eval/pattern_catalogue.h"
#include "eval/pattern_checks.h"

namespace quintet {

constexpr int kWindowCells = 8;
constexpr int kWindowCount = 1 << (2 * kWindowCells);
constexpr int kWindowKeepMask = (1 << (2 * (kWindowCells - 1))) - 1;

static_assert(kPatternCellRoom <= kWindowCells, "a pattern longer than a window is never found");
static_assert(kPatternCount <= 127, "a patternId must fit a byte");

// A patternId is k + 1 for a colour-1 match of entry k, -(k + 1) for its twin, 0 for none; it
// fits a byte, which keeps the table at 64 KiB.
struct WindowTable {
    int8_t patternIds[kWindowCount];
};

extern const WindowTable kWindowTable;

// The most pairs of four-making cells that the scan of one line of the board counts; the
// threat walk, which makes a Threat of each pair, sizes its list by it.
inline constexpr int kMostFourPairsPerLine =
    mostFourPairsInAScan(kCatalogue.patterns, kPatternCount, kBoardSize);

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
        int id = kWindowTable.patternIds[window];
        if (id != 0) {
            const Pattern& pattern = kCatalogue.patterns[(id > 0 ? id : -id) - 1];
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
