// Candidate cells for the side to move, read off its threat levels, in the order the search
// tries them.
#pragma once

#include <bit>

#include "eval/pattern_catalogue.h"
#include "eval/position.h"

namespace quintet {

// The first pass takes at most every cell and the second every level-3 cell again (row K1 of
// docs/lemmas.md).
constexpr int kMoveListCapacity = 2 * kCellCount;

struct MoveList {
    Move moves[kMoveListCapacity];
};

// The candidates of `colour` in the order the search tries them, read from the cell levels and
// levelled cells that setCell keeps; minimumLevel must be at least 1, as the search passes it.
int collectCandidates(const Position& position, Colour colour, MoveList& list, int minimumLevel);

// The largest cell level of the colour; 0 when no cell has one, and then it has no candidate.
inline int largestLevel(const Position& position, Colour colour) {
    int level = kLevelCount - 1;
    while (level > 0 && position.cellsAtLevel[colour][level] == 0) --level;
    return level;
}

// Whether an empty cell of this level is one of the candidates wherever no cell of the colour
// has a level above `largest`: the first pass takes every cell of the largest level, and every
// level-4 cell where no cell reaches level 6 (the largest met so far is then 5 at most), and
// the second pass every level-3 cell.
constexpr bool surelyCandidate(int level, int largest, int minimumLevel) {
    bool firstPass = level >= largest || (level == MarkMinor && largest < MarkBlockOpenThree);
    return (level >= minimumLevel && firstPass) || level == MarkFourFromClosedThree;
}

// Visits the cells of collectCandidates in its order, until `visit` returns false (then the
// result is false too). With `repeats` false a level-3 cell that both passes take is visited
// at its first place only.
//
// The first pass takes, in scan order, each cell whose level is at least the largest met so
// far (a level-4 cell also where that largest is 5), and starts the list afresh at each new
// largest of level 6 or more. So nothing before the first cell of the largest level stays
// where that level is 6 or more, and the walk can begin there instead of undoing earlier
// visits (row S15 of docs/lemmas.md). The second pass takes every level-3 cell again.
template <typename Visit>
bool visitCandidates(const Position& position, Colour colour, int minimumLevel, bool repeats,
                     Visit&& visit) {
    const uint64_t* levelled = position.levelledCells[colour];
    const int8_t* levels = position.cellLevels[colour];
    int largest = largestLevel(position, colour);
    bool started = largest < MarkBlockOpenThree;
    int runningBest = 0;
    uint64_t taken[kCellWords] = {};
    for (int w = 0; w < kCellWords; ++w) {
        for (uint64_t bits = levelled[w]; bits != 0; bits &= bits - 1) {
            int cell = w * 64 + std::countr_zero(bits);
            int level = levels[cell];
            started = started || level == largest;
            if (!started) continue;
            runningBest = level > runningBest ? level : runningBest;
            bool urgent =
                level >= runningBest || (runningBest == MarkThreeFromTwo && level == MarkMinor);
            if (level < minimumLevel || !urgent) continue;
            if (!repeats) taken[w] |= uint64_t{1} << (cell & 63);
            if (!visit(cell)) return false;
        }
    }
    for (int w = 0; w < kCellWords; ++w) {
        for (uint64_t bits = levelled[w] & ~taken[w]; bits != 0; bits &= bits - 1) {
            int cell = w * 64 + std::countr_zero(bits);
            if (levels[cell] == MarkFourFromClosedThree && !visit(cell)) return false;
        }
    }
    return true;
}

}  // namespace quintet
