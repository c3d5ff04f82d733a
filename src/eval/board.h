// Board geometry shared by every module: the 20 x 20 board, the Move record and the cell index.
#pragma once

namespace quintet {

constexpr int kBoardSize = 20;
constexpr int kCellCount = kBoardSize * kBoardSize;
constexpr int kDirectionCount = 4;

// A stone to place or take back: x is the protocol's first coordinate, y its second.
struct Move {
    int x = 0;
    int y = 0;
    int colour = 0;
};

constexpr int cellIndex(int x, int y) {
    return x * kBoardSize + y;
}
constexpr int otherColour(int colour) {
    return 3 - colour;
}

}  // namespace quintet
