// Draws fallback cells from the growing squares around the centre.
#include "search/fallback.h"

namespace quintet {
namespace {

constexpr int kCentre = 10;
constexpr int kDrawsPerSquare = 101;

}  // namespace

bool fallbackMove(const Position& position, Colour colour, RandomSource& random, Move& move) {
    for (int side = 5; side <= 19; side += 2) {
        // Side 5 gives half 2 and coordinates 8 to 12; side 19 gives half 9 and 1 to 19, the last
        // that fits the board.
        int half = (side - 1) / 2;
        for (int draw = 0; draw < kDrawsPerSquare; ++draw) {
            // Separate statements fix the order of the two draws, x first, so equal generator
            // states give equal cells.
            int x = kCentre - half + drawRandom(random) % side;
            int y = kCentre - half + drawRandom(random) % side;
            if (position.cells[cellIndex(x, y)] == 0) {
                move = {x, y, colour};
                return true;
            }
        }
    }
    // Coordinate 0 lies outside every square, so only this scan reaches those cells.
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] == 0) {
            move = {cell / kBoardSize, cell % kBoardSize, colour};
            return true;
        }
    }
    return false;
}

}  // namespace quintet
