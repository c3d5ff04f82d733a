// The properties of the pattern catalogue that the evaluation and the search rely on, as
// constexpr tests of one written pattern or of one Pattern; pattern_catalogue.cpp asserts each
// of them for every catalogue entry when it is compiled.
#pragma once

#include "eval/pattern_catalogue.h"

namespace quintet {

constexpr bool isFourMark(int mark) {
    return mark == MarkFourFromClosedThree || mark == MarkFourFromOpenThree;
}

constexpr bool isMarkSign(char c) {
    return c == '.' || (c >= '0' + MarkFourFromClosedThree && c <= '0' + MarkFive);
}

// Three rows of one character per cell, each character one with a meaning, and a scan that
// moves on after a match.
constexpr bool isWellFormed(const PatternText& text) {
    int length = textLength(text.cells);
    if (length < 1 || length > kPatternCellRoom || text.stride < 1) return false;
    if (textLength(text.attackMarks) != length || textLength(text.defendMarks) != length) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        char cell = text.cells[i];
        if (cell != 'X' && cell != 'O' && cell != '-') return false;
        if (!isMarkSign(text.attackMarks[i]) || !isMarkSign(text.defendMarks[i])) return false;
    }
    return true;
}

// The evaluation tells a five by its patternId alone: entry 0 must be five stones of the owner,
// and it marks nothing, since nothing is left to play for on its line.
constexpr bool isTheFive(const Pattern& pattern) {
    if (pattern.length != 5) return false;
    for (int i = 0; i < pattern.length; ++i) {
        if (pattern.cells[i] != 1 || pattern.attackMarks[i] != 0 || pattern.defendMarks[i] != 0) {
            return false;
        }
    }
    return true;
}

// Levels describe where to play, so an occupied cell keeps level 0.
constexpr bool marksOnlyEmptyCells(const Pattern& pattern) {
    for (int i = 0; i < pattern.length; ++i) {
        if (pattern.cells[i] != 0 && (pattern.attackMarks[i] != 0 || pattern.defendMarks[i] != 0)) {
            return false;
        }
    }
    return true;
}

// A line that holds a counted pattern other than the five then gives both colours a candidate,
// which the search's bound on reaching a node without candidates relies on.
constexpr bool marksForBothColours(const Pattern& pattern) {
    bool forOwner = false;
    bool forOpponent = false;
    for (int i = 0; i < pattern.length; ++i) {
        forOwner = forOwner || pattern.attackMarks[i] != 0;
        forOpponent = forOpponent || pattern.defendMarks[i] != 0;
    }
    return forOwner && forOpponent;
}

// The threat walk pairs the cells where the owner makes a four, in line order, into Threats:
// each pair, with three of the owner's stones, must fill five consecutive cells of the pattern.
constexpr bool fourMarksPairIntoFives(const Pattern& pattern) {
    int previous = -1;
    for (int cell = 0; cell < pattern.length; ++cell) {
        if (!isFourMark(pattern.attackMarks[cell])) continue;
        if (previous >= 0) {
            bool fills = false;
            for (int start = cell - 4; start <= previous && !fills; ++start) {
                if (start < 0 || start + 5 > pattern.length) continue;
                fills = true;
                for (int i = start; i < start + 5; ++i) {
                    if (i != previous && i != cell && pattern.cells[i] != 1) fills = false;
                }
            }
            if (!fills) return false;
        }
        previous = cell;
    }
    return true;
}

constexpr int fourPairsOf(const Pattern& pattern) {
    int marks = 0;
    for (int i = 0; i < pattern.length; ++i) marks += isFourMark(pattern.attackMarks[i]) ? 1 : 0;
    return marks > 1 ? marks - 1 : 0;
}

// The most pairs of four-making cells that one scan of a line of `lineLength` cells can count,
// with any of the patterns counted at any position where it fits: real lines hold fewer.
constexpr int mostFourPairsInAScan(const Pattern* patterns, int count, int lineLength) {
    int most[kBoardSize + 1] = {};  // most[pos]: from scan position pos on; a line has 20 cells
    for (int pos = lineLength - 1; pos >= 0; --pos) {
        most[pos] = most[pos + 1];
        for (int k = 0; k < count; ++k) {
            const Pattern& pattern = patterns[k];
            if (pos + pattern.length > lineLength) continue;
            int next = pos + pattern.stride < lineLength ? pos + pattern.stride : lineLength;
            int pairs = fourPairsOf(pattern) + most[next];
            if (pairs > most[pos]) most[pos] = pairs;
        }
    }
    return most[0];
}

}  // namespace quintet
