// The Position: the board's cells and their always up-to-date evaluation (threat levels per
// colour, cell and direction, a score per line and the total), changed only through setCell.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "eval/lines.h"

namespace quintet {

// One slot per line index (see lineThrough); slots 40 and 119 stay empty.
constexpr int kLineSlots = kLineCount;
constexpr int kCellWords = (kCellCount + 63) / 64;

struct Position {
    int8_t cells[kCellCount];  // cell (x, y) at x * 20 + y: 0 empty, 1 or 2 a stone
    // The largest mark that a pattern on the line of that direction gives the cell, for the
    // colour's own chances and the threats it must answer; the colour-0 slab stays zero.
    int8_t levels[3][kCellCount][kDirectionCount];
    float totalScore;  // positive favours colour 1; whole numbers, exact in a float
    float lineScores[kLineSlots];
    // Derived from the above for the search's speed, kept by setCell as well.
    int8_t cellLevels[3][kCellCount];       // the largest of a cell's four direction levels
    uint64_t levelledCells[3][kCellWords];  // bit c set when cellLevels of cell c is not 0
    int8_t lineMarks[kLineSlots];       // 1 when the line holds a counted pattern other than a five
    int markingLines[kDirectionCount];  // lines of each direction whose lineMarks is 1
    uint64_t lineCodes[kLineSlots];     // each line's cells, 2 bits each, its first cell lowest
    uint64_t hash;                      // Zobrist key of the cells
    uint64_t check;                     // a second, independent key, to verify hash matches
};

void clearPosition(Position& position);
void setCell(Position& position, const Move& move);
void evaluateLine(Position& position, int x0, int y0, int dx, int dy, int count, int lineIndex,
                  int direction);

// The total that setCell would leave after placing `colour` on the empty cell (x, y), computed
// from the line scores alone; the Position is not changed.
int totalAfterStone(const Position& position, int x, int y, int colour);

// The two Zobrist keys of a colour on a cell (zero for colour 0).
uint64_t cellHashKey(int colour, int cell);
uint64_t cellCheckKey(int colour, int cell);

}  // namespace quintet
