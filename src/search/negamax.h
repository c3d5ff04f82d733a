// The move choice: a VCF win when there is one, else a depth-6 negamax over the candidate cells.
// This file holds the literal search, the reference that the fast search must match exactly.
#pragma once

#include "eval/position.h"
#include "search/candidates.h"
#include "search/random_source.h"

namespace quintet {

constexpr int kRootDepth = 6;
constexpr int kMinimumLevel = 1;
constexpr int kStartingBest = -99999;
constexpr int kFiveThreshold = 5000;  // a total beyond this in magnitude holds a five
constexpr int kWinThreshold = 5000;   // a move value beyond this wins
constexpr int kVcfLossValue = -10000;
constexpr int kVcfCheckDepth = 5;  // the opponent's VCF is asked at this depth and above

// What a search works on: the Engine's Position and generator, and one list per depth, since a
// deeper call fills its own list while its caller still walks the one above.
struct Search {
    Position* position;
    RandomSource* random;
    MoveList lists[kRootDepth + 1];
};

// The total seen from the side to move: a leaf's value.
inline float sideValue(const Position& position, int colour) {
    return colour == 1 ? position.totalScore : -position.totalScore;
}

// Takes a trial stone back: its cell and the four lines through it return to their earlier state.
inline void takeBack(Position& position, const Move& move) {
    setCell(position, {move.x, move.y, 0});
}

float negamax(Search& search, int depth, int colour, Move* best, int minimumLevel);

// The literal move choice for move.colour: false, with `move` untouched, on a full board.
bool thinkLiteral(Search& search, Move& move, int rootDepth = kRootDepth);

}  // namespace quintet
