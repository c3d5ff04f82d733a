// The incremental evaluation of the Position: hand-worked positions, and random sequences of
// setCell, with the line cache and without, checked against a from-scratch evaluation that
// compares the catalogue patterns directly, cell by cell, without the window table.
#include "eval/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval/pattern_catalogue.h"

namespace quintet {
namespace {

// Checks a board evaluation that is updated stone by stone against the same evaluation rebuilt
// from the bare cells. referencePosition walks the lines from allLines and fills a fresh Position;
// firstDifference turns the first mismatch into readable text, so agreement is an empty string.
// The tests clear a Position, change it through setCell and compare; the hand cases also pin
// scores and levels to fixed numbers. expectReadingsAfterStones takes its predictions before it
// places a stone, then holds them against the result. Changes recorded in a StoneChange are undone
// newest first.
struct Line {
    int x0, y0, dx, dy, count, lineIndex, direction;
};

// The 118 lines of the board, each from its start cell in the order of its direction.
std::vector<Line> allLines() {
    std::vector<Line> lines;
    for (int x = 0; x < 20; ++x) lines.push_back({x, 0, 0, 1, 20, x, 0});
    for (int y = 0; y < 20; ++y) lines.push_back({0, y, 1, 0, 20, 20 + y, 1});
    for (int d = 1; d < 20; ++d) lines.push_back({d, 0, 1, 1, 20 - d, 40 + d, 2});
    for (int d = 0; d < 20; ++d) lines.push_back({0, d, 1, 1, 20 - d, 60 + d, 2});
    // On an anti-diagonal x + y stays equal to s. Up to s = 19 it starts on the y = 0 edge and has
    // s + 1 cells; beyond that it starts on the x = 19 edge, so s = 24 starts at (19,5) and has 15
    // cells.
    for (int s = 0; s < 20; ++s) lines.push_back({s, 0, -1, 1, s + 1, 80 + s, 3});
    for (int s = 20; s <= 38; ++s) lines.push_back({19, s - 19, -1, 1, 39 - s, 80 + s, 3});
    return lines;
}

// Exact comparison, in which an empty cell of the pattern must be empty on the board too. The
// caller must have `length` readable codes from the given start.
bool matchesAt(const int* codes, const int8_t* patternCells, int length) {
    for (int j = 0; j < length; ++j) {
        if (codes[j] != patternCells[j]) return false;
    }
    return true;
}

// Keeps the larger value, so where several matches or directions mark one cell, the order in which
// they arrive does not matter.
void raiseTo(int8_t& level, int mark) {
    if (mark > level) level = static_cast<int8_t>(mark);
}

// Everything a Position should hold for these cells, computed from nothing. At each scan
// position the first catalogue pattern (or twin) that the cells there begin with is the only
// one considered, cells past the line's end reading as empty; it counts only if it lies wholly
// on the line, and a counted match moves the scan on by its stride.
Position referencePosition(const int8_t* cells) {
    Position ref;
    // The fields below are built up by adding, or-ing, xor-ing and raising, so they must start at
    // zero. Slots that no line or colour uses stay zero and are compared as such.
    std::memset(&ref, 0, sizeof ref);
    std::memcpy(ref.cells, cells, sizeof ref.cells);
    for (const Line& line : allLines()) {
        // The eight spare zeros are the empty cells past the end. On a 20-cell line a comparison
        // that starts at cell 19 can read nine codes, up to index 27, and stay inside the array.
        int codes[20 + 8] = {};
        int lineCells[20];
        for (int i = 0; i < line.count; ++i) {
            lineCells[i] = cellIndex(line.x0 + i * line.dx, line.y0 + i * line.dy);
            codes[i] = cells[lineCells[i]];
        }
        int sum = 0;
        for (int pos = 0; pos < line.count;) {
            const Pattern* match = nullptr;
            Colour owner = 0;
            // Catalogue order is priority: the search stops at the first pattern that fits, and
            // within one pattern its own cells are tried before the swapped ones. Reordering the
            // catalogue can therefore change the result.
            for (int k = 0; k < kPatternCount && owner == 0; ++k) {
                const Pattern& p = kCatalogue.patterns[k];
                if (matchesAt(codes + pos, p.cells, p.length)) owner = 1;
                if (owner == 0 && matchesAt(codes + pos, p.swappedCells, p.length)) owner = 2;
                if (owner != 0) match = &p;
            }
            // A first match that runs off the line is dropped without trying later patterns, and
            // the scan moves on by one cell. A six-cell pattern found at cell 15 of a full line
            // would end at 21, past 20, and so does not count.
            if (match == nullptr || pos + match->length > line.count) {
                ++pos;
                continue;
            }
            for (int j = 0; j < match->length; ++j) {
                int cell = lineCells[pos + j];
                // One match marks cells for both sides: the owner of the stones gets the attack
                // marks and the opponent gets the defence marks, both stored under this line's
                // direction.
                raiseTo(ref.levels[owner][cell][line.direction], match->attackMarks[j]);
                raiseTo(ref.levels[opponent(owner)][cell][line.direction], match->defendMarks[j]);
            }
            // Scores are seen from colour 1, so a pattern of colour 2 counts negative. An open
            // four gives 1000 or -1000 in the hand cases.
            sum += owner == 1 ? match->score : -match->score;
            // The catalogue's first pattern adds its score but does not make the line a marking
            // line. The test is by address, so it depends on which pattern stands first.
            if (match != &kCatalogue.patterns[0]) ref.lineMarks[line.lineIndex] = 1;
            // The stride, not the length, decides where the scan resumes. It must be positive, or
            // this loop would not end.
            pos += match->stride;
        }
        ref.lineScores[line.lineIndex] = static_cast<float>(sum);
        // Floats hold whole numbers exactly up to 2^24. Below that, a total kept by adding and
        // subtracting line scores equals this fresh sum exactly, which is why the comparisons need
        // no tolerance.
        ref.totalScore += static_cast<float>(sum);
        ref.markingLines[line.direction] += ref.lineMarks[line.lineIndex];
        // Fives and open fours are read straight from the stones, independently of the patterns.
        // Each window of four cells is tested, for either colour alike.
        for (int i = 0; i + 4 <= line.count; ++i) {
            bool four = codes[i] != 0;
            for (int j = 1; j < 4; ++j) four = four && codes[i + j] == codes[i];
            bool five = four && i + 5 <= line.count && codes[i + 4] == codes[i];
            // An open four needs an empty cell on the line at both ends. Stones on cells 8 to 11
            // qualify when 7 and 12 are empty; on cells 16 to 19 of a full line, 16 + 5 is past
            // 20, so the padding zeros cannot stand in for an empty cell.
            bool open =
                four && i > 0 && i + 5 <= line.count && codes[i - 1] == 0 && codes[i + 4] == 0;
            if (five || open) ref.lineFiveOrOpenFour[line.lineIndex] = 1;
        }
        // Added after the window loop, so a line with several such windows, as six in a row has,
        // still counts once.
        ref.linesWithFiveOrOpenFour += ref.lineFiveOrOpenFour[line.lineIndex];
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (Colour colour = 1; colour <= 2; ++colour) {
            for (int d = 0; d < 4; ++d)
                raiseTo(ref.cellLevels[colour][cell], ref.levels[colour][cell][d]);
            // Cells at level 0 are not counted, so the entry for level 0 stays 0 for both colours.
            if (ref.cellLevels[colour][cell] != 0) {
                ++ref.cellsAtLevel[colour][ref.cellLevels[colour][cell]];
                // One bit per cell, 64 cells to a word: cell 200 is bit 8 of word 3. The one being
                // shifted must be 64 bits wide, since the shift goes up to 63.
                ref.levelledCells[colour][cell / 64] |= uint64_t{1} << (cell % 64);
            }
        }
        for (int d = 0; d < 4; ++d) {
            // Each cell takes two bits at its position on the line, so 20 cells fill 40 bits;
            // colour 2 at position 3 adds 2 << 6 = 128. The line numbers come from kLines here, so
            // they must agree with the numbering in allLines.
            ref.lineCodes[kLines.line[cell][d]] |= static_cast<uint64_t>(cells[cell])
                                                   << (2 * kLines.position[cell][d]);
        }
        // Empty cells are folded in as well, so whatever the key functions give for colour 0 is
        // part of the expected keys.
        ref.hash ^= cellHashKey(cells[cell], cell);
        ref.check ^= cellCheckKey(cells[cell], cell);
    }
    return ref;
}

// Undoes the cell numbering 20 * x + y: cell 209 is (10,9).
std::string cellName(int cell) {
    std::ostringstream out;
    out << "(" << cell / 20 << "," << cell % 20 << ")";
    return out.str();
}

// The first field in which the two Positions differ, or "" when they agree everywhere.
std::string firstDifference(const Position& actual, const Position& expected) {
    std::ostringstream out;
    // Stones are compared before the values derived from them, since one wrong stone would make
    // many later fields differ too.
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (actual.cells[cell] != expected.cells[cell]) {
            // The braces turn the int8_t into an int; a stream would otherwise print it as a
            // character.
            out << "cell " << cellName(cell) << ": " << int{actual.cells[cell]} << ", expected "
                << int{expected.cells[cell]};
            return out.str();
        }
    }
    // Colour 0 is included although the reference never marks it, so a level written for the empty
    // colour shows up as a difference.
    for (Colour colour = 0; colour < 3; ++colour) {
        for (int cell = 0; cell < kCellCount; ++cell) {
            for (int d = 0; d < 4; ++d) {
                int got = actual.levels[colour][cell][d];
                int want = expected.levels[colour][cell][d];
                if (got != want) {
                    out << "level of colour " << colour << " at " << cellName(cell) << " direction "
                        << d << ": " << got << ", expected " << want;
                    return out.str();
                }
            }
            if (actual.cellLevels[colour][cell] != expected.cellLevels[colour][cell]) {
                out << "cell level of colour " << colour << " at " << cellName(cell) << ": "
                    << int{actual.cellLevels[colour][cell]} << ", expected "
                    << int{expected.cellLevels[colour][cell]};
                return out.str();
            }
        }
    }
    for (int line = 0; line < kLineSlots; ++line) {
        if (actual.lineScores[line] != expected.lineScores[line]) {
            out << "score of line " << line << ": " << actual.lineScores[line] << ", expected "
                << expected.lineScores[line];
            return out.str();
        }
        if (actual.lineMarks[line] != expected.lineMarks[line]) {
            out << "mark of line " << line << ": " << int{actual.lineMarks[line]} << ", expected "
                << int{expected.lineMarks[line]};
            return out.str();
        }
        if (actual.lineFiveOrOpenFour[line] != expected.lineFiveOrOpenFour[line]) {
            out << "five or open four on line " << line << ": "
                << int{actual.lineFiveOrOpenFour[line]} << ", expected "
                << int{expected.lineFiveOrOpenFour[line]};
            return out.str();
        }
    }
    for (Colour colour = 0; colour < 3; ++colour) {
        for (int word = 0; word < kCellWords; ++word) {
            if (actual.levelledCells[colour][word] != expected.levelledCells[colour][word]) {
                // The cell number is written before std::hex takes effect and so stays decimal;
                // only the two words are in hexadecimal.
                out << "cells of colour " << colour << " with a level, from cell " << 64 * word
                    << ": " << std::hex << actual.levelledCells[colour][word] << ", expected "
                    << expected.levelledCells[colour][word];
                return out.str();
            }
        }
        for (int level = 0; level < kLevelCount; ++level) {
            if (actual.cellsAtLevel[colour][level] != expected.cellsAtLevel[colour][level]) {
                out << "cells of colour " << colour << " at level " << level << ": "
                    << actual.cellsAtLevel[colour][level] << ", expected "
                    << expected.cellsAtLevel[colour][level];
                return out.str();
            }
        }
    }
    // These are reported last, and only the first that differs. The cache pointer is not compared
    // here, so a Position with a cache can equal the reference, which has none.
    if (actual.totalScore != expected.totalScore) {
        out << "total " << actual.totalScore << ", expected " << expected.totalScore;
    } else if (!std::equal(actual.markingLines, actual.markingLines + 4, expected.markingLines)) {
        out << "marking lines per direction differ";
    } else if (actual.linesWithFiveOrOpenFour != expected.linesWithFiveOrOpenFour) {
        out << "lines with a five or an open four: " << actual.linesWithFiveOrOpenFour
            << ", expected " << expected.linesWithFiveOrOpenFour;
    } else if (!std::equal(actual.lineCodes, actual.lineCodes + kLineSlots, expected.lineCodes)) {
        out << "line codes differ from the cells";
    } else if (actual.hash != expected.hash || actual.check != expected.check) {
        out << "Zobrist keys differ from those of the stones";
    }
    return out.str();
}

class PositionTest : public ::testing::Test {
  protected:
    // The member Position starts with indeterminate contents, so it must be cleared before the
    // first setCell. The cache is already there, made by its member initializer.
    void SetUp() override { clearPosition(position, cache.get()); }
    std::unique_ptr<LineEvaluationCache> cache = std::make_unique<LineEvaluationCache>();
    Position position;
};

// Whatever a Position held, a game's stones or bytes never written, clearing it gives the empty
// board's evaluation in every field and the cache it is given; stones placed after that read as
// on a board that never held others.
TEST_F(PositionTest, ClearingGivesAnEmptyBoardWhateverWasThere) {
    const Move game[] = {{9, 9, 1},  {9, 10, 1}, {9, 11, 1}, {9, 12, 1}, {9, 13, 1},
                         {10, 9, 2}, {11, 9, 2}, {12, 9, 2}, {0, 0, 2},  {19, 19, 1}};
    // Stones of both colours again, one of them on (9,9), which the game used too, so leftovers
    // from the game would meet new stones on the same lines.
    const Move later[] = {{3, 3, 2}, {3, 4, 2}, {3, 5, 2}, {9, 9, 1}, {10, 10, 1}};
    const int8_t empty[kCellCount] = {};
    // The cast gives both list elements one type; a plain nullptr would keep the compiler from
    // deducing the list's type.
    for (LineEvaluationCache* given : {cache.get(), static_cast<LineEvaluationCache*>(nullptr)}) {
        SCOPED_TRACE(given ? "with a cache" : "without a cache");
        auto played = std::make_unique<Position>();
        // The game is played with the cache even when `given` is null, so the later clearing has
        // to replace the pointer and not just keep it.
        clearPosition(*played, cache.get());
        for (const Move& stone : game) setCell(*played, stone);
        auto unwritten = std::make_unique<Position>();
        // A non-zero byte everywhere makes a field that clearing skips stand out; with zeroed
        // memory it would look correct.
        std::memset(unwritten.get(), 0x5A, sizeof(Position));
        for (Position* cleared : {played.get(), unwritten.get()}) {
            SCOPED_TRACE(cleared == played.get() ? "after a game" : "never written");
            clearPosition(*cleared, given);
            EXPECT_EQ(firstDifference(*cleared, referencePosition(empty)), "");
            EXPECT_EQ(cleared->cache, given);
            for (const Move& stone : later) {
                setCell(*cleared, stone);
                EXPECT_EQ(firstDifference(*cleared, referencePosition(cleared->cells)), "")
                    << "after " << cellName(cellIndex(stone.x, stone.y));
            }
        }
    }
}

struct LevelAt {
    int x, y, direction, colour, level;
};

struct HandCase {
    const char* what;
    std::vector<Move> moves;  // applied in order; colour 0 removes
    float total;
    int line;                     // the one line holding the whole score, or -1 when the total is 0
    std::vector<LevelAt> levels;  // every non-zero level; all others must be 0
};

// These numbers do not come from referencePosition, so they also catch a mistake that the
// reference and the incremental code share.
TEST_F(PositionTest, HandWorkedPositions) {
    // Line numbers follow allLines: 10 is the line x = 10, 55 is 40 + 15 and 85 is 80 + 5. Levels
    // need not be symmetrical about the stones: the two at y = 9 and 10 marks 8, 11 and 12, but
    // not 7.
    const HandCase cases[] = {
        {"an empty board", {}, 0, -1, {}},
        {"a single stone in the middle", {{10, 10, 1}}, 0, -1, {}},
        {"a single stone in a corner", {{19, 0, 2}}, 0, -1, {}},
        {"a two",
         {{10, 9, 1}, {10, 10, 1}},
         2,
         10,
         {{10, 8, 0, 1, 5},
          {10, 11, 0, 1, 5},
          {10, 12, 0, 1, 5},
          {10, 8, 0, 2, 4},
          {10, 11, 0, 2, 4},
          {10, 12, 0, 2, 4}}},
        {"an open three",
         {{10, 8, 1}, {10, 9, 1}, {10, 10, 1}},
         9,
         10,
         {{10, 6, 0, 1, 7},
          {10, 7, 0, 1, 7},
          {10, 11, 0, 1, 7},
          {10, 12, 0, 1, 7},
          {10, 7, 0, 2, 6},
          {10, 11, 0, 2, 6}}},
        {"an open four of colour 1",
         {{10, 8, 1}, {10, 9, 1}, {10, 10, 1}, {10, 11, 1}},
         1000,
         10,
         {{10, 7, 0, 1, 9}, {10, 12, 0, 1, 9}, {10, 7, 0, 2, 8}, {10, 12, 0, 2, 8}}},
        {"an open four of colour 2",
         {{10, 8, 2}, {10, 9, 2}, {10, 10, 2}, {10, 11, 2}},
         -1000,
         10,
         {{10, 7, 0, 2, 9}, {10, 12, 0, 2, 9}, {10, 7, 0, 1, 8}, {10, 12, 0, 1, 8}}},
        {"a five", {{10, 8, 1}, {10, 9, 1}, {10, 10, 1}, {10, 11, 1}, {10, 12, 1}}, 10000, 10, {}},
        {"a five whose last stone is taken back",
         {{10, 8, 1}, {10, 9, 1}, {10, 10, 1}, {10, 11, 1}, {10, 12, 1}, {10, 12, 0}},
         1000,
         10,
         {{10, 7, 0, 1, 9}, {10, 12, 0, 1, 9}, {10, 7, 0, 2, 8}, {10, 12, 0, 2, 8}}},
        {"a five whose stones are all taken back",
         {{10, 8, 1},
          {10, 9, 1},
          {10, 10, 1},
          {10, 11, 1},
          {10, 12, 1},
          {10, 12, 0},
          {10, 9, 0},
          {10, 11, 0},
          {10, 8, 0},
          {10, 10, 0}},
         0,
         -1,
         {}},
        {"six in a row, which counts as one five",
         {{10, 5, 1}, {10, 6, 1}, {10, 7, 1}, {10, 8, 1}, {10, 9, 1}, {10, 10, 1}},
         10000,
         10,
         {}},
        {"a five ending on the last cell of its column",
         {{5, 15, 1}, {5, 16, 1}, {5, 17, 1}, {5, 18, 1}, {5, 19, 1}},
         10000,
         5,
         {}},
        {"a five starting on the first cell of its column",
         {{5, 0, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1}, {5, 4, 1}},
         10000,
         5,
         {}},
        {"a five on the five-cell diagonal",
         {{15, 0, 1}, {16, 1, 1}, {17, 2, 1}, {18, 3, 1}, {19, 4, 1}},
         10000,
         55,
         {}},
        {"a five on the anti-diagonal that starts at (5, 0)",
         {{4, 1, 1}, {3, 2, 1}, {2, 3, 1}, {1, 4, 1}, {0, 5, 1}},
         10000,
         85,
         {}},
        {"four stones against the far edge",
         {{5, 16, 1}, {5, 17, 1}, {5, 18, 1}, {5, 19, 1}},
         0,
         -1,
         {}},
        {"four stones against the near edge",
         {{5, 0, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1}},
         0,
         -1,
         {}},
        {"a closed four",
         {{10, 5, 1}, {10, 6, 1}, {10, 7, 1}, {10, 8, 1}, {10, 9, 2}},
         12,
         10,
         {{10, 4, 0, 1, 9}, {10, 4, 0, 2, 8}}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to clear away the stones of the one
        // before.
        clearPosition(position, cache.get());
        for (const Move& move : c.moves) setCell(position, move);

        EXPECT_EQ(position.totalScore, c.total);
        for (int line = 0; line < kLineSlots; ++line) {
            // A case with line -1 matches no index, so all its lines must score exactly 0.
            EXPECT_EQ(position.lineScores[line], line == c.line ? c.total : 0.0f)
                << "line " << line;
        }
        // Starts at zero, so a level that the case does not list is itself a failure.
        int8_t expected[3][kCellCount][4] = {};
        for (const LevelAt& l : c.levels) {
            expected[l.colour][cellIndex(l.x, l.y)][l.direction] = static_cast<int8_t>(l.level);
        }
        for (Colour colour = 0; colour < 3; ++colour) {
            for (int cell = 0; cell < kCellCount; ++cell) {
                for (int d = 0; d < 4; ++d) {
                    EXPECT_EQ(position.levels[colour][cell][d], expected[colour][cell][d])
                        << "colour " << colour << " at " << cellName(cell) << " direction " << d;
                }
            }
        }
        // Covers the fields the case does not spell out, such as cell levels, counts, line codes
        // and keys. The reference is built from the Position's own cells, so this checks that the
        // derived fields fit the stones held.
        EXPECT_EQ(firstDifference(position, referencePosition(position.cells)), "");
    }
}

// What the readings without a stone (outlookAfterStone, firstCellAtLevelAfterStone,
// cellLevelAfterStone and totalAfterStones) say of a stone on the empty cell `first`, against
// the Position once the stone is placed, and of the cell `second` and a second stone there when
// that cell is empty too. The Position is as before on return.
void expectReadingsAfterStones(Position& position, int first, Colour colour, int second,
                               Colour secondColour, const std::string& where) {
    SCOPED_TRACE(where + ": a stone of colour " + std::to_string(colour) + " on " +
                 cellName(first));
    // All predictions are taken before the first setCell below; afterwards the Position would
    // already contain the answer.
    StoneOutlook outlook = outlookAfterStone(position, first, colour);
    // -1 stands for no cell. It remains when the largest level is 0, because no cell is asked for
    // then, and the search below also ends with -1 in that case.
    int firstAtLargest[3] = {-1, -1, -1};
    for (Colour levelColour = 1; levelColour <= 2; ++levelColour) {
        int level = outlook.largestLineLevel[levelColour];
        if (level > 0) {
            firstAtLargest[levelColour] =
                firstCellAtLevelAfterStone(position, first, colour, levelColour, level);
        }
    }
    // The second cell must be free once the first stone is down, which rules out the first cell
    // itself.
    bool two = second != first && position.cells[second] == 0;
    int totalAfterTwo = two ? totalAfterStones(position, first, colour, second, secondColour) : 0;
    int secondLevels[3] = {};
    for (Colour levelColour = 1; levelColour <= 2 && two; ++levelColour)
        secondLevels[levelColour] =
            cellLevelAfterStone(position, first, colour, second, levelColour);

    StoneChange change;
    Move stone{first / kBoardSize, first % kBoardSize, colour};
    setCell(position, stone, change);
    EXPECT_EQ(outlook.linesWithFiveOrOpenFour, position.linesWithFiveOrOpenFour);
    for (Colour levelColour = 1; levelColour <= 2; ++levelColour) {
        int largest = 0;
        int firstCell = -1;
        // Only the four lines through the new stone are searched, and on each only the levels of
        // its own direction. A higher level elsewhere, or from another direction, is not part of
        // this reading.
        for (int d = 0; d < kDirectionCount; ++d) {
            int line = kLines.line[first][d];
            for (int i = 0; i < kLines.length[line]; ++i) {
                int cell = kLineCells.cells[line][i];
                int level = position.levels[levelColour][cell][d];
                // A larger level discards the cell found so far, and `largest` is updated last
                // because both tests need its old value. With level 5 on cell 208, then 7 on 206
                // and 7 on 211, firstCell goes 208, 206 and stays 206.
                if (level > largest) firstCell = -1;
                // The test for a positive level keeps empty readings out while `largest` is still
                // 0. The index test is needed because four lines in turn do not visit cells in
                // rising order.
                if (level >= largest && level > 0 && (firstCell < 0 || cell < firstCell))
                    firstCell = cell;
                largest = level > largest ? level : largest;
            }
        }
        EXPECT_EQ(int{outlook.largestLineLevel[levelColour]}, largest) << "colour " << levelColour;
        EXPECT_EQ(firstAtLargest[levelColour], firstCell) << "colour " << levelColour;
    }
    if (two) {
        for (Colour levelColour = 1; levelColour <= 2; ++levelColour) {
            // Unlike the line readings above, this is the cell's level over all four directions.
            EXPECT_EQ(secondLevels[levelColour], position.cellLevels[levelColour][second])
                << "the level of colour " << levelColour << " on " << cellName(second);
        }
        StoneChange secondChange;
        Move other{second / kBoardSize, second % kBoardSize, secondColour};
        setCell(position, other, secondChange);
        EXPECT_EQ(totalAfterTwo, static_cast<int>(position.totalScore))
            << "and a stone of colour " << secondColour << " on " << cellName(second);
        // This record was taken with the first stone on the board, so it has to be undone before
        // that stone is.
        restoreCell(position, other, secondChange);
    }
    restoreCell(position, stone, change);
}

struct RandomRun {
    const char* what;
    unsigned seed;
    int removePercent;          // share of calls that empty the cell; the rest place colour 1 or 2
    int x0, y0, width, height;  // the rectangle the calls fall in
    bool cached;                // whether line scans are remembered
};

// Each call is checked against the from-scratch evaluation, and before it a stone placed on an
// empty cell and taken back, and an overwritten stone put back, must leave every byte as it was.
TEST_F(PositionTest, RandomSetCellsAgreeWithAFreshEvaluation) {
    // The first and last runs share seed, rectangle and share of removals, so they play the same
    // calls with and without the cache. A failure in the first alone points to the cache.
    const RandomRun runs[] = {
        {"whole board, about two thirds full", 1, 33, 0, 0, 20, 20, true},
        {"whole board, sparse", 2, 75, 0, 0, 20, 20, true},
        {"whole board, dense", 3, 15, 0, 0, 20, 20, true},
        {"a corner, crowded against two edges", 4, 35, 13, 13, 7, 7, true},
        {"a small square in the middle", 5, 40, 7, 7, 6, 6, true},
        {"the first columns, along one edge", 6, 30, 0, 0, 4, 20, true},
        {"whole board, every line scanned afresh", 1, 33, 0, 0, 20, 20, false},
    };
    // Enough to revisit cells: about 6 calls for each of the 400 cells on the whole board, and
    // about 69 for each of the 36 in the small square.
    const int calls = 2500;
    for (const RandomRun& run : runs) {
        SCOPED_TRACE(run.what);
        std::mt19937 rng(run.seed);
        // The mt19937 sequence is fixed by the standard, while the library's distributions are
        // not. Taking the remainder keeps a failing call number the same on every platform.
        auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        clearPosition(position, run.cached ? cache.get() : nullptr);
        for (int call = 0; call < calls; ++call) {
            Position before = position;
            int probe = below(kCellCount);
            Move trial{probe / 20, probe % 20, 1 + below(2)};
            if (position.cells[probe] == 0) {
                // May fall on the probe or on an occupied cell; then only the readings for one
                // stone are checked.
                int second = below(kCellCount);
                expectReadingsAfterStones(position, probe, trial.colour, second, 1 + below(2),
                                          "call " + std::to_string(call));
                setCell(position, trial);
                trial.colour = 0;
                setCell(position, trial);
            } else {
                // The stone is replaced directly by the other colour and back, so the cell is
                // never empty in between.
                trial.colour = opponent(position.cells[probe]);
                setCell(position, trial);
                trial.colour = before.cells[probe];
                setCell(position, trial);
            }
            // Comparing bytes is stricter than firstDifference: it includes the cache pointer and
            // tells -0.0 from 0.0. It is an assertion because later calls build on this state.
            ASSERT_EQ(std::memcmp(&position, &before, sizeof position), 0)
                << "trying " << cellName(probe) << " at call " << call;

            // Two stones remembered and put back newest first, as the search does.
            int second = below(kCellCount);
            // Adding 1 or 2 modulo 3 always gives a different content: a cell of colour 1 becomes
            // 2 or empty.
            Move outer{probe / 20, probe % 20, (position.cells[probe] + 1 + below(2)) % 3};
            StoneChange outerChange;
            setCell(position, outer, outerChange);
            // Reads the cell after the outer change, so when both fall on the same cell the inner
            // one still changes it, and the nested undo is tried on a single cell.
            Move inner{second / 20, second % 20, (position.cells[second] + 1 + below(2)) % 3};
            StoneChange innerChange;
            setCell(position, inner, innerChange);
            restoreCell(position, inner, innerChange);
            restoreCell(position, outer, outerChange);
            ASSERT_EQ(std::memcmp(&position, &before, sizeof position), 0)
                << "restoring " << cellName(probe) << " and " << cellName(second) << " at call "
                << call;

            // Values in braces are evaluated from left to right, so the draws have a fixed order.
            // The call may empty an empty cell or repeat the stone already there, so calls that
            // change nothing are tried too.
            Move move{run.x0 + below(run.width), run.y0 + below(run.height),
                      below(100) < run.removePercent ? 0 : 1 + below(2)};
            setCell(position, move);
            // Only this move stays on the board, since the trials above were taken back. The
            // stones therefore keep to the run's rectangle, while the probes range over the whole
            // board.
            std::string difference = firstDifference(position, referencePosition(position.cells));
            ASSERT_EQ(difference, "") << "after call " << call << ": (" << move.x << "," << move.y
                                      << ") colour " << move.colour;
        }
    }
}

}  // namespace
}  // namespace quintet
