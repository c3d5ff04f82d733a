// The fallback move: a random empty cell near the centre, for nodes where no cell is urgent.
#pragma once

#include "eval/position.h"
#include "search/random_source.h"

namespace quintet {

// Draws in squares of side 5, 7, ..., 19 around (10, 10), 101 draws a square, then takes the
// first empty cell in x-major order. Returns false, with `move` untouched, on a full board.
bool fallbackMove(const Position& position, Colour colour, RandomSource& random, Move& move);

}  // namespace quintet
