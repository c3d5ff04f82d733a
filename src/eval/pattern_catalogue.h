// The 25 line patterns (fives, fours, threes, twos) with their scores and urgency marks, and
// the mark codes that the threat levels hold.
#pragma once

#include <cstdint>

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

// One run of cells of a line, written for colour 1; `swappedCells` is its colour-2 twin.
struct Pattern {
    int8_t cells[10];
    int8_t attackMarks[10];  // marks for the owner's levels, per cell
    int8_t swappedCells[10];
    int8_t defendMarks[10];  // marks for the opponent's levels, per cell
    int length;
    int stride;  // cells a scan moves on after counting a match
    int score;
};

// Entry k has patternId k + 1; the first match in catalogue order wins.
struct PatternCatalogue {
    Pattern patterns[100];
    int count;
};

void buildPatternCatalogue(PatternCatalogue& catalogue);

}  // namespace quintet
