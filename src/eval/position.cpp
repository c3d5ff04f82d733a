// The incremental evaluation: setCell stores a colour and rescans the four lines through it;
// restoreCell puts back what a remembered setCell changed.
#include "eval/position.h"

#include <cstring>

#include "eval/checks.h"
#include "eval/window_table.h"

namespace quintet {
namespace {

// Keeps a board's evaluation in step with its cells by re-evaluating just the four lines through a
// changed cell. A line is held as a 2-bit-per-cell code; that code is looked up in the cache or
// scanned, and the result is folded into the levels, scores and counts as differences from the
// values stored before. The look-ahead queries take the same path with an altered code but add up
// their answers in local variables, leaving the Position alone. The mismatch checks recompute the
// derived data from the cells by fresh scans. Because updates are differences, old values must be
// read before they are overwritten, and remembered changes must be undone last in, first out.
static_assert(MarkFive < kLevelCount, "every mark code is a level that cellsAtLevel counts");

// Takes the largest of the cell's four direction levels for each colour, then moves the cell from
// its old level's count to the new one and sets or clears its bit. Level 0 is left uncounted, so a
// cell going from 0 to 7 adds one to entry 7 and takes nothing away.
void refreshCellLevels(Position& position, int cell) {
    for (Colour colour = 1; colour <= 2; ++colour) {
        const int8_t* level = position.levels[colour][cell];
        int8_t best = level[0];
        for (int d = 1; d < kDirectionCount; ++d) best = level[d] > best ? level[d] : best;
        int old = position.cellLevels[colour][cell];
        // The cell itself was counted under its old level, so that count must be at least 1 here;
        // a zero means the counts and cellLevels have drifted apart.
        QUINTET_ASSERT(old == 0 || position.cellsAtLevel[colour][old] > 0);
        if (old != 0) --position.cellsAtLevel[colour][old];
        if (best != 0) ++position.cellsAtLevel[colour][best];
        position.cellLevels[colour][cell] = best;
        // The bit set is split into 64-bit words: cell 130 is bit 2 of word 2, since 130 = 2 * 64
        // + 2. The 1 must be 64 bits wide for shifts above 31.
        uint64_t bit = uint64_t{1} << (cell & 63);
        uint64_t& word = position.levelledCells[colour][cell >> 6];
        word = best != 0 ? word | bit : word & ~bit;
    }
}

// Gives a cell these levels of one direction, and its cell levels with them.
void setDirectionLevels(Position& position, int cell, int direction, int8_t own, int8_t other) {
    // Both colours' levels are written before the refresh, which reads them back for its maximum.
    position.levels[1][cell][direction] = own;
    position.levels[2][cell][direction] = other;
    refreshCellLevels(position, cell);
}

// Gives a line these values and keeps the counts over lines that they feed; the total and the
// levels are the caller's.
void storeLineValues(Position& position, int lineIndex, int direction, uint64_t code, Score score,
                     int8_t marking, int8_t fiveOrOpenFour) {
    position.lineCodes[lineIndex] = code;
    position.lineScores[lineIndex] = score;
    // The difference is -1, 0 or 1 and needs the old mark, so the count is adjusted before
    // lineMarks is overwritten. The count of fives and open fours below depends on the same order.
    position.markingLines[direction] += marking - position.lineMarks[lineIndex];
    position.lineMarks[lineIndex] = marking;
    position.linesWithFiveOrOpenFour += fiveOrOpenFour - position.lineFiveOrOpenFour[lineIndex];
    position.lineFiveOrOpenFour[lineIndex] = fiveOrOpenFour;
}

// Overlapping patterns may mark the same cell; keeping the larger code makes the result
// independent of the order in which they are found.
void raise(int8_t& level, int8_t mark) {
    if (mark > level) level = mark;
}

// Five stones of one colour in a row, or four of one colour with an empty cell on the line at
// each end (the shape of an open four, whether the scan counts it or not).
int8_t holdsFiveOrOpenFour(uint64_t code, int count) {
    // One bit for each 2-bit cell, at the even places. With both halves of a code brought to these
    // places, a colour-1 cell (01) shows in `low` alone and a colour-2 cell (10) in `high` alone.
    constexpr uint64_t kLowBits = 0x5555555555555555ull;
    uint64_t low = code & kLowBits, high = code >> 1 & kLowBits;
    // Bits past the line's end are 0 in the code and would look like empty cells, so the mask cuts
    // them off; otherwise four stones against the edge would pass for an open four. At 20 cells
    // the shift is 40, well inside 64 bits.
    uint64_t empty = ~(low | high) & kLowBits & ((uint64_t{1} << (2 * count)) - 1);
    const uint64_t stones[2] = {low & ~high, high & ~low};
    for (uint64_t own : stones) {
        // A bit remains where a run of four own stones starts: each shift by 2 brings the next
        // cell's bit onto the same place.
        uint64_t four = own & own >> 2 & own >> 4 & own >> 6;
        // The first test asks for a fifth stone right after the four. The second is anchored on
        // the empty cell before it: for -XXXX- at the line's start, `four` has bit 2 and `empty`
        // has bits 0 and 10, and the shifts bring all three to bit 0.
        if ((four & own >> 8) != 0 || (empty & four >> 2 & empty >> 10) != 0) return 1;
    }
    return 0;
}

// A line's scan, as evaluationOf finds it: in the cache, or in the caller's scratch copy.
struct LineEvaluation {
    // These refer into a cache slot or the caller's scratch and own nothing. A later evaluationOf
    // that rescans into the same slot or scratch changes what they show, so use them before the
    // next look-up.
    const LineSummary& summary;
    const LineLevels& levels;
};

// Storage for a scan when there is no cache. It is left uninitialised, as scanLineCode clears both
// parts before filling them, and it must outlive the LineEvaluation that refers to it.
struct ScratchEvaluation {
    LineSummary summary;
    LineLevels levels;
};

// Scans a line with these cell codes into `summary` and `levels`.
void scanLineCode(int lineIndex, uint64_t code, uint64_t key, LineSummary& summary,
                  LineLevels& levels) {
    int count = kLines.length[lineIndex];
    int8_t codes[kBoardSize] = {};  // a line has at most 20 cells
    // Unpacks the code, the line's first cell coming from the lowest two bits: code 33 (binary
    // 100001) gives 1, 0, 2.
    for (int i = 0; i < count; ++i) codes[i] = static_cast<int8_t>((code >> (2 * i)) & 3);
    // A cache slot may still hold another line's result, and the steps below only add to scores
    // and raise levels, so both parts must start from zero.
    summary = {};
    levels = {};
    summary.key = key;
    summary.fiveOrOpenFour = holdsFiveOrOpenFour(code, count);
    // Called for each pattern counted. A positive id is a colour-1 pattern and a negative one its
    // colour-2 twin, so `owner` is the colour less one, the index used in LineLevels.
    scanLine(codes, count, [&](int pos, const Pattern& pattern, int id) {
        int owner = id > 0 ? 0 : 1;
        for (int j = 0; j < pattern.length; ++j) {
            // One pattern feeds both colours, from separate mark rows. A colour-1 -XXX-- counted
            // at position 2 raises colour 1 to 7 at positions 2, 6 and 7, and colour 2 to 6 at
            // positions 2 and 6.
            raise(levels.cells[owner][pos + j], pattern.attackMarks[j]);
            raise(levels.cells[1 - owner][pos + j], pattern.defendMarks[j]);
        }
        summary.score += id > 0 ? pattern.score : -pattern.score;
        // Ids 1 and -1 are the five, whose mark rows are blank, so a line holding nothing else
        // does not count as marking.
        if (id != 1 && id != -1) summary.marking = 1;
    });
    // Summarised once per scan, so that look-ups asking for the largest level need not read the
    // levels array.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < count; ++i) raise(summary.largestLevel[side], levels.cells[side][i]);
    }
}

// The evaluation of a line with these cell codes: from the cache when it holds it, else
// scanned, into the cache or, when there is none, into `scratch`.
LineEvaluation evaluationOf(LineEvaluationCache* cache, int lineIndex, uint64_t code,
                            ScratchEvaluation& scratch) {
    uint64_t key = (static_cast<uint64_t>(lineIndex + 1) << 48) | code;
    if (cache == nullptr) {
        scanLineCode(lineIndex, code, key, scratch.summary, scratch.levels);
        return {scratch.summary, scratch.levels};
    }
    // Multiplying by a large odd constant mixes the key's bits upwards, and the top 16 bits of the
    // product become the slot. Different keys may share a slot, which the full key comparison
    // below settles.
    uint64_t slot = (key * 0x9E3779B97F4A7C15ull) >> (64 - kLineCacheBits);
    QUINTET_ASSERT(slot < (uint64_t{1} << kLineCacheBits));
    LineSummary& summary = cache->summaries[slot];
    LineLevels& levels = cache->levels[slot];
    // A hit needs the whole key to match; on a mismatch the old entry is overwritten in place.
    if (summary.key != key) scanLineCode(lineIndex, code, key, summary, levels);
    return {summary, levels};
}

// Takes in a line whose cells now have these codes: its score, marks and levels; what it
// changes goes to `change` when there is one.
void evaluateLineCode(Position& position, int lineIndex, int direction, uint64_t code,
                      LineChange* change = nullptr) {
    // The line's old values are copied before anything below replaces them. changedCount is reset
    // here because the caller's record may have been used before.
    if (change != nullptr) {
        change->code = position.lineCodes[lineIndex];
        change->score = position.lineScores[lineIndex];
        change->marking = position.lineMarks[lineIndex];
        change->fiveOrOpenFour = position.lineFiveOrOpenFour[lineIndex];
        change->changedCount = 0;
    }
    int count = kLines.length[lineIndex];
    const int16_t* lineCells = kLineCells.cells[lineIndex];
    ScratchEvaluation scratch;
    LineEvaluation evaluation = evaluationOf(position.cache, lineIndex, code, scratch);

    // Most cells keep their levels; only the others need their cell levels recomputed.
    for (int i = 0; i < count; ++i) {
        int8_t own = position.levels[1][lineCells[i]][direction];
        int8_t other = position.levels[2][lineCells[i]][direction];
        // The stored levels still describe the line before the change, so this comparison finds
        // the cells to update and, at the same time, the values needed to undo them.
        if (own != evaluation.levels.cells[0][i] || other != evaluation.levels.cells[1][i]) {
            if (change != nullptr) {
                QUINTET_ASSERT(change->changedCount < kBoardSize);
                int k = change->changedCount++;
                // Stores the position along the line, which fits in a byte; a cell index can reach
                // 399 and would not.
                change->changedAt[k] = static_cast<int8_t>(i);
                change->previousLevels[k][0] = own;
                change->previousLevels[k][1] = other;
            }
            setDirectionLevels(position, lineCells[i], direction, evaluation.levels.cells[0][i],
                               evaluation.levels.cells[1][i]);
        }
    }
    // The old line score is subtracted, so this must run before storeLineValues overwrites it. A
    // line going from 8 to 13 adds 5 to the total.
    position.totalScore +=
        static_cast<Score>(evaluation.summary.score) - position.lineScores[lineIndex];
    storeLineValues(position, lineIndex, direction, code,
                    static_cast<Score>(evaluation.summary.score), evaluation.summary.marking,
                    evaluation.summary.fiveOrOpenFour);
}

}  // namespace

void clearPosition(Position& position, LineEvaluationCache* cache) {
    // All zeros is already a consistent empty board: each pattern contains a stone, so empty lines
    // have no score or marks, and the Zobrist keys of empty cells are 0. The cache pointer is
    // wiped too and has to be set afterwards.
    std::memset(&position, 0, sizeof position);
    position.cache = cache;
}

namespace {

// A line's code with `colour` at position `at` along it: the code changes in those two bits
// alone.
uint64_t codeWithCell(uint64_t code, int at, Colour colour) {
    int shift = 2 * at;
    // Clears the two bits before setting them, so the cell may hold a stone already and colour 0
    // empties it. At position 3 with colour 2 the shift is 6: the mask clears 192 and the new
    // value is 128.
    return (code & ~(uint64_t{3} << shift)) | static_cast<uint64_t>(colour) << shift;
}

// The code of the cell's line of this direction with `colour` on the cell.
uint64_t lineCodeWith(const Position& position, int cell, int direction, Colour colour) {
    // Starts from the stored line code and not from the cells, so it relies on lineCodes being up
    // to date.
    return codeWithCell(position.lineCodes[kLines.line[cell][direction]],
                        kLines.position[cell][direction], colour);
}

// How much the line's score changes when its cells take these codes.
int scoreChange(const Position& position, int line, uint64_t code) {
    // The result is an int read out before `scratch` goes away, so no reference escapes.
    ScratchEvaluation scratch;
    return evaluationOf(position.cache, line, code, scratch).summary.score -
           static_cast<int>(position.lineScores[line]);
}

// Shared body of both setCell forms. It replaces whatever the cell holds, so colour 0 lifts a
// stone. Colour must be 0 to 2, because it indexes the Zobrist tables and fills a 2-bit field.
void placeColour(Position& position, const Move& move, StoneChange* change) {
    QUINTET_ASSERT(move.x >= 0 && move.x < kBoardSize && move.y >= 0 && move.y < kBoardSize);
    QUINTET_ASSERT(move.colour >= 0 && move.colour <= 2);
    int cell = cellIndex(move.x, move.y);
    int old = position.cells[cell];
    // Saved before the first write, since the keys, the cell and the total are all altered below.
    if (change != nullptr) {
        change->previous = static_cast<int8_t>(old);
        change->totalScore = position.totalScore;
        change->hash = position.hash;
        change->check = position.check;
    }
    // XOR takes the old colour's key out and puts the new one in. Colour 0 has zero keys, so
    // placing on an empty cell or lifting a stone needs no special case.
    position.hash ^= kZobrist.hash[old][cell] ^ kZobrist.hash[move.colour][cell];
    position.check ^= kZobrist.check[old][cell] ^ kZobrist.check[move.colour][cell];
    position.cells[cell] = static_cast<int8_t>(move.colour);
    // The four directions give four different lines, so updating one leaves the stored codes of
    // the others as they were before the stone.
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        evaluateLineCode(position, kLines.line[cell][direction], direction,
                         lineCodeWith(position, cell, direction, move.colour),
                         change != nullptr ? &change->lines[direction] : nullptr);
    }
}

}  // namespace

// Without a record, the stone is lifted by another setCell with colour 0, which evaluates the four
// lines again.
void setCell(Position& position, const Move& move) {
    placeColour(position, move, nullptr);
}

void setCell(Position& position, const Move& move, StoneChange& change) {
    placeColour(position, move, &change);
}

// Writes saved values back without evaluating a line. The record holds absolute values, so stones
// placed later must be restored first, or their effect on the total and keys would be lost while
// their cells stayed filled.
void restoreCell(Position& position, const Move& move, const StoneChange& change) {
    QUINTET_ASSERT(move.x >= 0 && move.x < kBoardSize && move.y >= 0 && move.y < kBoardSize);
    QUINTET_ASSERT(position.cells[cellIndex(move.x, move.y)] == move.colour);
    int cell = cellIndex(move.x, move.y);
    position.cells[cell] = change.previous;
    position.hash = change.hash;
    position.check = change.check;
    position.totalScore = change.totalScore;
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[cell][direction];
        const LineChange& lineChange = change.lines[direction];
        // The line's own values are set outright, while the counts over lines move by the
        // difference, which brings them back to their former state as well.
        storeLineValues(position, line, direction, lineChange.code, lineChange.score,
                        lineChange.marking, lineChange.fiveOrOpenFour);
        // Positions missing from the list kept their levels when the stone was placed. Going
        // through setDirectionLevels also brings back cellLevels, the bit set and the level
        // counts.
        for (int k = 0; k < lineChange.changedCount; ++k) {
            setDirectionLevels(position, kLineCells.cells[line][lineChange.changedAt[k]], direction,
                               lineChange.previousLevels[k][0], lineChange.previousLevels[k][1]);
        }
    }
    QUINTET_ASSERT(linesMismatch(position, cell) == nullptr);
}

void evaluateLine(Position& position, int x0, int y0, int dx, int dy, int count, int lineIndex,
                  int direction) {
    // Builds the code from the cells, the first one lowest, and takes the line in without a change
    // record. The direction must be the one that lineIndex belongs to, as it selects which levels
    // and which marking count are written.
    uint64_t code = 0;
    for (int i = 0; i < count; ++i) {
        int cell = cellIndex(x0 + i * dx, y0 + i * dy);
        code |= static_cast<uint64_t>(position.cells[cell]) << (2 * i);
    }
    evaluateLineCode(position, lineIndex, direction, code);
}

int totalAfterStone(const Position& position, int x, int y, Colour colour) {
    QUINTET_ASSERT(x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize);
    int total = static_cast<int>(position.totalScore);
    int cell = cellIndex(x, y);
    QUINTET_ASSERT(position.cells[cell] == 0 && (colour == 1 || colour == 2));
    // The stone touches four separate lines, so their score changes can simply be added to the
    // present total.
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        total += scoreChange(position, kLines.line[cell][direction],
                             lineCodeWith(position, cell, direction, colour));
    }
    return total;
}

StoneOutlook outlookAfterStone(const Position& position, int cell, Colour colour) {
    QUINTET_ASSERT(cell >= 0 && cell < kCellCount && position.cells[cell] == 0);
    // Starts from the whole board's count; the loop then swaps the four lines' present flags for
    // those they would have with the stone. A line whose flag goes from 0 to 1 adds one.
    StoneOutlook outlook{position.linesWithFiveOrOpenFour, {0, 0, 0}};
    ScratchEvaluation scratch;
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[cell][direction];
        uint64_t code = lineCodeWith(position, cell, direction, colour);
        LineEvaluation evaluation = evaluationOf(position.cache, line, code, scratch);
        outlook.linesWithFiveOrOpenFour +=
            evaluation.summary.fiveOrOpenFour - position.lineFiveOrOpenFour[line];
        for (int side = 0; side < 2; ++side) {
            // Sides 0 and 1 are colours 1 and 2, hence the shift by one; entry 0 stays 0.
            raise(outlook.largestLineLevel[side + 1], evaluation.summary.largestLevel[side]);
        }
    }
    return outlook;
}

int firstCellAtLevelAfterStone(const Position& position, int cell, Colour colour,
                               Colour levelColour, int level) {
    QUINTET_ASSERT(cell >= 0 && cell < kCellCount && position.cells[cell] == 0);
    QUINTET_ASSERT(levelColour == 1 || levelColour == 2);
    int first = -1;
    ScratchEvaluation scratch;
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[cell][direction];
        LineEvaluation evaluation = evaluationOf(
            position.cache, line, lineCodeWith(position, cell, direction, colour), scratch);
        if (evaluation.summary.largestLevel[levelColour - 1] != level) continue;
        for (int i = 0; i < kLines.length[line]; ++i) {
            if (evaluation.levels.cells[levelColour - 1][i] != level) continue;
            int at = kLineCells.cells[line][i];
            // Lines are visited by direction, not in cell order, so the smallest cell index is
            // kept across all four instead of stopping at the first hit.
            if (first < 0 || at < first) first = at;
        }
    }
    return first;
}

int cellLevelAfterStone(const Position& position, int stone, Colour stoneColour, int cell,
                        Colour levelColour) {
    QUINTET_ASSERT(stone >= 0 && stone < kCellCount && cell >= 0 && cell < kCellCount);
    QUINTET_ASSERT(stone != cell && position.cells[stone] == 0 && position.cells[cell] == 0);
    QUINTET_ASSERT(levelColour == 1 || levelColour == 2);
    int level = 0;
    ScratchEvaluation scratch;
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[cell][direction];
        // Two different cells share at most one line, so in at least three directions the stored
        // level still holds.
        int along = position.levels[levelColour][cell][direction];
        if (kLines.line[stone][direction] == line) {
            uint64_t code = lineCodeWith(position, stone, direction, stoneColour);
            // On the shared line the stone can raise or lower this cell's level, so the value from
            // the new scan replaces the stored one instead of being compared with it.
            along = evaluationOf(position.cache, line, code, scratch)
                        .levels.cells[levelColour - 1][kLines.position[cell][direction]];
        }
        level = along > level ? along : level;
    }
    return level;
}

int totalAfterStones(const Position& position, int first, Colour firstColour, int second,
                     Colour secondColour) {
    QUINTET_ASSERT(first >= 0 && first < kCellCount && second >= 0 && second < kCellCount);
    QUINTET_ASSERT(first != second && position.cells[first] == 0 && position.cells[second] == 0);
    int total = static_cast<int>(position.totalScore);
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[first][direction];
        uint64_t code = lineCodeWith(position, first, direction, firstColour);
        // When both stones lie on one line, the two go into a single code. Scoring them separately
        // would miss patterns they form together and count that line's change twice.
        if (kLines.line[second][direction] == line)
            code = codeWithCell(code, kLines.position[second][direction], secondColour);
        total += scoreChange(position, line, code);
    }
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        int line = kLines.line[second][direction];
        // A shared line was settled in the first loop and is skipped here. Two stones in the same
        // row thus have seven lines evaluated, not eight.
        if (kLines.line[first][direction] != line)
            total += scoreChange(position, line,
                                 lineCodeWith(position, second, direction, secondColour));
    }
    return total;
}

namespace {

// The direction of the lines of this index (see lineThrough).
int directionOfLine(int line) {
    return line < 20 ? 0 : line < 40 ? 1 : line < 80 ? 2 : 3;
}

// A line's cell codes as its cells give them.
uint64_t codeFromCells(const Position& position, int line) {
    uint64_t code = 0;
    for (int i = 0; i < kLines.length[line]; ++i) {
        // The mask keeps a corrupt cell value from spilling into its neighbours' bits; a negative
        // one would otherwise extend its sign through the whole upper part of the code.
        code |= static_cast<uint64_t>(position.cells[kLineCells.cells[line][i]] & 3) << (2 * i);
    }
    return code;
}

// Meant for arrays of integers, which have no padding. The float scores are compared by value
// instead, where 0 and -0 count as equal although their bytes differ.
template <typename T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

const char* positionMismatch(const Position& position) {
    // Runs first because the colours index the Zobrist tables further down, where a value outside
    // 0 to 2 would read out of bounds.
    for (int8_t colour : position.cells) {
        if (colour < 0 || colour > 2) return "cells";
    }
    Position rebuilt;  // on the stack: a check allocates nothing either
    // Leaves the cache null, so the lines below are scanned afresh and a bad cache entry cannot
    // confirm itself.
    clearPosition(rebuilt);
    std::memcpy(rebuilt.cells, position.cells, sizeof rebuilt.cells);
    for (int cell = 0; cell < kCellCount; ++cell) {
        rebuilt.hash ^= cellHashKey(position.cells[cell], cell);
        rebuilt.check ^= cellCheckKey(position.cells[cell], cell);
        // Each line once, from its start cell.
        for (int d = 0; d < kDirectionCount; ++d) {
            // Position 0 is the line's first cell, so a line is evaluated from there and skipped
            // at its other cells.
            if (kLines.position[cell][d] != 0) continue;
            LineGeometry line = lineThrough(cell / kBoardSize, cell % kBoardSize, d);
            evaluateLine(rebuilt, line.x0, line.y0, line.dx, line.dy, line.count, line.lineIndex,
                         d);
        }
    }
    // Line codes are compared before the data derived from them, so a wrong code is reported as
    // such and not as a wrong level or score.
    if (!sameBytes(position.lineCodes, rebuilt.lineCodes)) return "line codes";
    if (!sameBytes(position.levels, rebuilt.levels)) return "levels";
    if (!sameBytes(position.cellLevels, rebuilt.cellLevels)) return "cell levels";
    if (!sameBytes(position.levelledCells, rebuilt.levelledCells)) return "levelled cells";
    if (!sameBytes(position.cellsAtLevel, rebuilt.cellsAtLevel)) return "cells at each level";
    for (int line = 0; line < kLineSlots; ++line) {
        if (position.lineScores[line] != rebuilt.lineScores[line]) return "line scores";
    }
    if (position.totalScore != rebuilt.totalScore) return "total score";
    if (!sameBytes(position.lineMarks, rebuilt.lineMarks)) return "line marks";
    if (!sameBytes(position.markingLines, rebuilt.markingLines)) return "marking lines";
    if (!sameBytes(position.lineFiveOrOpenFour, rebuilt.lineFiveOrOpenFour))
        return "lines' fives or open fours";
    if (position.linesWithFiveOrOpenFour != rebuilt.linesWithFiveOrOpenFour)
        return "lines with a five or an open four";
    if (position.hash != rebuilt.hash || position.check != rebuilt.check) return "Zobrist keys";
    return nullptr;
}

// Lighter counterpart of positionMismatch: it rescans four lines and merely sums the stored values
// of the rest. The Zobrist keys and cellsAtLevel are not compared here.
const char* linesMismatch(const Position& position, int cell) {
    for (int d = 0; d < kDirectionCount; ++d) {
        int line = kLines.line[cell][d];
        uint64_t code = codeFromCells(position, line);
        if (code != position.lineCodes[line]) return "line codes";
        ScratchEvaluation scan;
        // The scan goes into a local, not into the cache, so the key has no use and 0 will do.
        scanLineCode(line, code, 0, scan.summary, scan.levels);
        if (static_cast<Score>(scan.summary.score) != position.lineScores[line])
            return "line scores";
        if (scan.summary.marking != position.lineMarks[line]) return "line marks";
        if (scan.summary.fiveOrOpenFour != position.lineFiveOrOpenFour[line])
            return "lines' fives or open fours";
        for (int i = 0; i < kLines.length[line]; ++i) {
            int at = kLineCells.cells[line][i];
            // Index 0 of the levels belongs to no colour and must have stayed zero; the scan's
            // sides 0 and 1 are compared with colours 1 and 2.
            if (position.levels[0][at][d] != 0 ||
                position.levels[1][at][d] != scan.levels.cells[0][i] ||
                position.levels[2][at][d] != scan.levels.cells[1][i]) {
                return "levels";
            }
            for (Colour colour = 1; colour <= 2; ++colour) {
                const int8_t* level = position.levels[colour][at];
                // Works out the maximum independently of refreshCellLevels, so a mistake there
                // would show up here.
                int best = level[0] > level[1] ? level[0] : level[1];
                best = level[2] > best ? level[2] : best;
                best = level[3] > best ? level[3] : best;
                if (position.cellLevels[colour][at] != best) return "cell levels";
                bool levelled = position.levelledCells[colour][at >> 6] >> (at & 63) & 1;
                if (levelled != (best != 0)) return "levelled cells";
            }
        }
    }
    int total = 0;
    int marking[kDirectionCount] = {};
    int fivesOrOpenFours = 0;
    // Runs over all line slots, adding stored values without scanning, which catches a total or
    // count that drifted from its lines.
    for (int line = 0; line < kLineSlots; ++line) {
        total += static_cast<int>(position.lineScores[line]);
        marking[directionOfLine(line)] += position.lineMarks[line];
        fivesOrOpenFours += position.lineFiveOrOpenFour[line];
    }
    if (static_cast<Score>(total) != position.totalScore) return "total score";
    // The local array must keep the type and length of markingLines, as the two are compared byte
    // by byte.
    if (!sameBytes(marking, position.markingLines)) return "marking lines";
    if (fivesOrOpenFours != position.linesWithFiveOrOpenFour)
        return "lines with a five or an open four";
    return nullptr;
}

bool cellsMatchLineCodes(const Position& position) {
    for (int cell = 0; cell < kCellCount; ++cell) {
        // Each cell lies on one line of direction 0, so that direction alone covers the board. The
        // shift brings the cell's two bits to the bottom: at position 5 the code moves down by 10.
        uint64_t code = position.lineCodes[kLines.line[cell][0]] >> (2 * kLines.position[cell][0]);
        if (position.cells[cell] != static_cast<int8_t>(code & 3)) return false;
    }
    return true;
}

}  // namespace quintet
