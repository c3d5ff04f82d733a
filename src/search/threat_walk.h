// Threats, the records of the VCF solvers, and the walk along one line that finds them: the
// scan of the evaluation, but at each counted match the cells where the owner makes a four are
// paired in line order. Also the test with which both solvers refuse a position.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "eval/position.h"
#include "eval/window_table.h"

namespace quintet {

// Two empty cells of one line that, with three stones of `owner`, fill five consecutive cells.
struct Threat {
    int8_t firstX, firstY;  // the square that comes first along the line
    int8_t secondX, secondY;
    int8_t used;  // 1 while the reference solver plays this Threat; the brain's keeps no such mark
    int8_t owner;
};

// A line walk appends at most 16 records (kMostFourPairsPerLine, the most pairs of four-making
// cells that one line scan counts), so a stone's four lines give at most 64. Every stone on
// the board at the start and every trial stone of the tries under way is walked once, all on
// distinct cells, so the list never holds more than 64 x 400 records (row V13 of
// docs/lemmas.md).
constexpr int kThreatsPerLineWalk = 16;
static_assert(kMostFourPairsPerLine <= kThreatsPerLineWalk, "a line walk overflows its records");
constexpr int kThreatListCapacity = kThreatsPerLineWalk * kDirectionCount * kCellCount;

struct ThreatList {
    Threat threats[kThreatListCapacity];
    int count;
};

// Calls emit(firstCell, secondCell, owner) for each Threat of the line, in walk order.
template <typename Emit>
void walkLineThreats(const int8_t* cells, int x0, int y0, int dx, int dy, int lineLength,
                     Emit&& emit) {
    int8_t codes[kBoardSize];  // a line has at most 20 cells
    for (int i = 0; i < lineLength; ++i) codes[i] = cells[cellIndex(x0 + i * dx, y0 + i * dy)];

    scanLine(codes, lineLength, [&](int f, const Pattern& pattern, int id) {
        Colour owner = id > 0 ? 1 : 2;
        int previous = -1;
        for (int k = 0; k < pattern.length; ++k) {
            int mark = pattern.attackMarks[k];
            if (mark != MarkFourFromClosedThree && mark != MarkFourFromOpenThree) continue;
            int cell = cellIndex(x0 + (f + k) * dx, y0 + (f + k) * dy);
            if (previous >= 0) emit(previous, cell, owner);
            previous = cell;
        }
    });
}

// True when `defender` completes five with one stone: the solvers then answer "no" at once.
// A cell's level is the largest of its four directions, and a five is the largest mark.
inline bool defenderCanCompleteFive(const Position& position, Colour defender) {
    const int8_t* levels = position.cellLevels[defender];
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (levels[cell] == MarkFive) return true;
    }
    return false;
}

}  // namespace quintet
