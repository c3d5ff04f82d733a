// The 25 line patterns (fives, fours, threes, twos) written as they read along a line, with
// their scores and urgency marks; the mark codes that the threat levels hold; and the numeric
// catalogue that the compiler makes of the written patterns.
#pragma once

#include <cstdint>

#include "eval/board.h"

namespace quintet {

// Larger means more urgent; every reader compares the codes as numbers.
enum MarkCode : int {
    MarkNone = 0,
    MarkFourFromClosedThree = 3,
    MarkMinor = 4,
    MarkThreeFromTwo = 5,
    MarkBlockOpenThree = 6,
    MarkFourFromOpenThree = 7,
    MarkBlockFive = 8,
    MarkFive = 9,
};

// A pattern as it reads along a line from its first cell, for colour 1. In `cells` X is a stone
// of the owner, O one of the other colour and - an empty cell; each mark row has a character
// for each cell: a digit is that cell's MarkCode, a dot no mark.
struct PatternText {
    const char* cells;
    const char* attackMarks;  // for the owner's levels
    const char* defendMarks;  // for the opponent's levels
    int stride;               // cells a scan moves on after counting a match
    int score;
};

// Catalogue order is meaning: where several patterns begin the same cells the first one wins,
// so an open three (--XXX--) is never read as the shorter --XXX-, nor -XX-X- as -XX-.
// clang-format off
inline constexpr PatternText kPatternTexts[] = {
    // cells     attack     defend     stride, score
    {"XXXXX",    ".....",   ".....",   5, 10000},  // the five: patternId 1
    {"-XXXX-",   "9....9",  "8....8",  5,  1000},
    {"OXXXX-",   ".....9",  ".....8",  5,    12},
    {"-XXXXO",   "9.....",  "8.....",  6,    12},
    {"X-XXX",    ".9...",   ".8...",   5,    13},
    {"XXX-X",    "...9.",   "...8.",   5,    13},
    {"XX-XX",    "..9..",   "..8..",   5,    13},
    {"--XXX--",  "77...77", ".6...6.", 5,     9},
    {"-XXX--",   "7...77",  "6...6.",  4,     8},
    {"--XXX-",   "77...7",  ".6...6",  2,     8},
    {"--XXXO",   "33....",  "44....",  4,     3},
    {"OXXX--",   "....33",  "....44",  4,     3},
    {"OXX-X-",   "...3.3",  "...4.4",  4,     3},
    {"OX-XX-",   "..3..3",  "..4..4",  4,     3},
    {"-X-XXO",   "3.3...",  "4.4...",  4,     3},
    {"-XX-XO",   "3..3..",  "4..4..",  4,     3},
    {"XX--X",    "..33.",   "..44.",   2,     3},
    {"X--XX",    ".33..",   ".44..",   2,     3},
    {"X-X-X",    ".3.3.",   ".4.4.",   2,     3},
    {"-X-XX-",   "7.7..7",  "6.6..6",  3,     8},
    {"-XX-X-",   "7..7.7",  "6..6.6",  3,     8},
    {"--XX-O",   "55..4.",  "44..4.",  4,     2},
    {"-XX--",    "5..55",   "4..44",   3,     2},
    {"-XX-",     "5..5",    "4..4",    1,     2},
    {"-X-X-",    "5.5.5",   "4.4.4",   1,     2},
};
// clang-format on

constexpr int kPatternCount = sizeof kPatternTexts / sizeof kPatternTexts[0];
// Room for the longest pattern that a window of the window table can hold.
constexpr int kPatternCellRoom = 8;

// One written pattern as numbers: cell codes 0 empty, 1 and 2 the colours; `swappedCells` is
// its colour-2 twin, which shares the mark rows. Bytes past `length` are 0 and never read.
struct Pattern {
    int8_t cells[kPatternCellRoom];
    int8_t attackMarks[kPatternCellRoom];  // marks for the owner's levels, per cell
    int8_t swappedCells[kPatternCellRoom];
    int8_t defendMarks[kPatternCellRoom];  // marks for the opponent's levels, per cell
    int length;
    int stride;  // cells a scan moves on after counting a match
    int score;
};

// Entry k has patternId k + 1, its twin -(k + 1); 25 entries of 44 bytes.
struct PatternCatalogue {
    Pattern patterns[kPatternCount];
};

constexpr int textLength(const char* text) {
    int length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

constexpr int8_t cellCodeOf(char c) {
    return c == 'X' ? 1 : c == 'O' ? 2 : 0;
}

constexpr int8_t markCodeOf(char c) {
    return c == '.' ? 0 : static_cast<int8_t>(c - '0');
}

constexpr Pattern patternFromText(const PatternText& text) {
    Pattern pattern{};
    pattern.length = textLength(text.cells);
    pattern.stride = text.stride;
    pattern.score = text.score;
    for (int i = 0; i < pattern.length && i < kPatternCellRoom; ++i) {
        int8_t cell = cellCodeOf(text.cells[i]);
        pattern.cells[i] = cell;
        pattern.swappedCells[i] = static_cast<int8_t>(cell == 0 ? 0 : opponent(cell));
        pattern.attackMarks[i] = markCodeOf(text.attackMarks[i]);
        pattern.defendMarks[i] = markCodeOf(text.defendMarks[i]);
    }
    return pattern;
}

constexpr PatternCatalogue makePatternCatalogue() {
    PatternCatalogue catalogue{};
    for (int k = 0; k < kPatternCount; ++k)
        catalogue.patterns[k] = patternFromText(kPatternTexts[k]);
    return catalogue;
}

inline constexpr PatternCatalogue kCatalogue = makePatternCatalogue();

}  // namespace quintet
