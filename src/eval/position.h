// The Position: the board's cells and their always up-to-date evaluation (threat levels per
// colour, cell and direction, a score per line and the total), changed only through setCell
// and restoreCell.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "eval/lines.h"

namespace quintet {

// Scores are whole numbers kept in a float, as the search has always compared them: pattern
// scores are ints, and no sum reaches 2^24 in magnitude, so every one is exact.
using Score = float;

// What the scan of a line gives, in two parts: the summary that most look-ups need (its score,
// whether it holds a marking pattern, a five or an open four, and its largest levels), and the
// levels of both colours at each position, which only placing a stone and a few look-ups read.
struct LineSummary {
    uint64_t key;  // the line's index and its 2-bit cell codes; 0 for an unused entry
    int score;
    int8_t marking;
    int8_t fiveOrOpenFour;   // 1 when the line holds five stones in a row or an open four
    int8_t largestLevel[2];  // the largest of each colour's levels along the line
};

struct LineLevels {
    int8_t cells[2][kBoardSize];  // each colour's level at each position along the line
};

// A line's evaluation depends on its cells alone, so scans are remembered under an exact key:
// 2^16 entries, replaced on collision; an all-zero summary is empty. The summaries (16 bytes
// each, 1 MiB) are kept apart from the levels (40 bytes each, 2.5 MiB) so that the look-ups of
// the summary alone mostly stay in the core's cache. 2^15 entries scanned the lines of the
// negamax-bound hard positions nearly twice as often (1.03 times as long), 2^17 gained
// nothing. The cache changes no result, only how often a line is scanned.
constexpr int kLineCacheBits = 16;
struct LineEvaluationCache {
    LineSummary summaries[1 << kLineCacheBits];
    LineLevels levels[1 << kLineCacheBits];
};

// One slot per line index (see lineThrough); slots 40 and 119 stay empty.
constexpr int kLineSlots = kLineCount;
constexpr int kCellWords = (kCellCount + 63) / 64;
constexpr int kLevelCount = 10;  // mark codes run from 0 to 9

struct Position {
    int8_t cells[kCellCount];  // cell (x, y) at x * 20 + y: 0 empty, 1 or 2 a stone
    // The largest mark that a pattern on the line of that direction gives the cell, for the
    // colour's own chances and the threats it must answer; the colour-0 slab stays zero.
    int8_t levels[3][kCellCount][kDirectionCount];
    Score totalScore;  // positive favours colour 1
    Score lineScores[kLineSlots];
    // Derived from the above for the search's speed, kept by setCell as well.
    int8_t cellLevels[3][kCellCount];       // the largest of a cell's four direction levels
    uint64_t levelledCells[3][kCellWords];  // bit c set when cellLevels of cell c is not 0
    int16_t cellsAtLevel[3][kLevelCount];   // cells of each cell level above 0
    int8_t lineMarks[kLineSlots];       // 1 when the line holds a counted pattern other than a five
    int markingLines[kDirectionCount];  // lines of each direction whose lineMarks is 1
    int8_t lineFiveOrOpenFour[kLineSlots];  // the fiveOrOpenFour of each line's evaluation
    int linesWithFiveOrOpenFour;
    uint64_t lineCodes[kLineSlots];  // each line's cells, 2 bits each, its first cell lowest
    uint64_t hash;                   // Zobrist key of the cells
    uint64_t check;                  // a second, independent key, to verify hash matches
    // Where line scans are remembered: the owner's (the Engine's), never shared with another
    // owner's Positions; null when every line is scanned afresh.
    LineEvaluationCache* cache;
};

// What one stone changed on one of its lines: the line's values before it, and the positions
// along the line whose levels it changed, with their levels before.
struct LineChange {
    uint64_t code;
    Score score;
    int8_t marking;
    int8_t fiveOrOpenFour;
    int8_t changedCount;
    int8_t changedAt[kBoardSize];  // a line has at most 20 cells
    int8_t previousLevels[kBoardSize][2];
};

// What setCell changed, so that a trial stone can be lifted without scanning its lines again.
struct StoneChange {
    int8_t previous;  // the cell's colour before
    Score totalScore;
    uint64_t hash;
    uint64_t check;
    LineChange lines[kDirectionCount];
};

// An empty board, whose line scans are remembered in `cache` from now on.
void clearPosition(Position& position, LineEvaluationCache* cache = nullptr);
void setCell(Position& position, const Move& move);
// setCell, remembering in `change` what it changed; restoreCell then puts all of it back, so
// that the Position is byte for byte as before the setCell, once every stone placed after it
// has been put back.
void setCell(Position& position, const Move& move, StoneChange& change);
void restoreCell(Position& position, const Move& move, const StoneChange& change);
void evaluateLine(Position& position, int x0, int y0, int dx, int dy, int count, int lineIndex,
                  int direction);

// The total that setCell would leave after placing `colour` on the empty cell (x, y), computed
// from the line scores alone; the Position is not changed.
int totalAfterStone(const Position& position, int x, int y, Colour colour);

// What setCell would leave on the four lines through an empty cell, read from the line scans
// without placing the stone: the count of lines with a five or an open four on the board, and
// the largest level that those four lines give a cell of each colour (an upper bound on the
// cell levels they change).
struct StoneOutlook {
    int linesWithFiveOrOpenFour;
    int8_t largestLineLevel[3];
};
StoneOutlook outlookAfterStone(const Position& position, int cell, Colour colour);

// The first cell, in cell order, on the four lines through an empty cell to which a stone of
// `colour` there would give `level` as its level along the line for `levelColour`; -1 when
// there is none. Read from the line scans; the Position is not changed.
int firstCellAtLevelAfterStone(const Position& position, int cell, Colour colour,
                               Colour levelColour, int level);

// The cell level for `levelColour` that a stone of `stoneColour` on the empty cell `stone` would
// leave on another empty cell: only the direction of a line through both can change. Read from
// the line scans; the Position is not changed.
int cellLevelAfterStone(const Position& position, int stone, Colour stoneColour, int cell,
                        Colour levelColour);

// The total that setCell would leave after stones on the empty cells `first` and `second`, of
// the colours given, computed from the line scores alone.
int totalAfterStones(const Position& position, int first, Colour firstColour, int second,
                     Colour secondColour);

// The checks of the incremental data against the cells. Each returns the name of the first
// field that disagrees with what the cells give, or nullptr when all agree; neither reads the
// line cache, whose entries they would otherwise trust, nor changes the Position.
// positionMismatch rebuilds everything from the cells: the cell codes, levels, cell levels and
// their counts, line scores, marks and counts over lines, the total and the Zobrist keys.
const char* positionMismatch(const Position& position);
// The same for the four lines through `cell` and the cells along them, and the sums over all
// lines (the total and the counts of marking lines and of lines with a five or an open four):
// four line scans, cheap enough to run after every take-back of a trial stone.
const char* linesMismatch(const Position& position, int cell);
// Whether every cell holds the code that the line codes give it: a solver that writes its trial
// stones straight into the cells has taken each one back when this holds.
bool cellsMatchLineCodes(const Position& position);

// 19.2 KB, made at compile time; the colour-0 rows stay zero.
struct ZobristKeys {
    uint64_t hash[3][kCellCount];
    uint64_t check[3][kCellCount];
};

// Fixed seeds, so that the keys are the same in every run.
constexpr ZobristKeys makeZobristKeys() {
    ZobristKeys keys{};
    uint64_t hashState = 0x51A7E0F1u;
    uint64_t checkState = 0xC0FFEE1234567ull;
    for (Colour colour = 1; colour <= 2; ++colour) {
        for (int cell = 0; cell < kCellCount; ++cell) {
            keys.hash[colour][cell] = splitMix64(hashState);
            keys.check[colour][cell] = splitMix64(checkState);
        }
    }
    return keys;
}

inline constexpr ZobristKeys kZobrist = makeZobristKeys();

// The two Zobrist keys of a colour on a cell (zero for colour 0).
inline uint64_t cellHashKey(Colour colour, int cell) {
    return kZobrist.hash[colour][cell];
}
inline uint64_t cellCheckKey(Colour colour, int cell) {
    return kZobrist.check[colour][cell];
}

}  // namespace quintet
