// Board geometry shared by every module: the 20 x 20 board, the Move record and the cell index.
#pragma once

#include <cstdint>

namespace quintet {

constexpr int kBoardSize = 20;
constexpr int kCellCount = kBoardSize * kBoardSize;
constexpr int kDirectionCount = 4;

// The colours are 1 and 2; 0 marks an empty cell.
using Colour = int;

// A stone to place or take back: x is the protocol's first coordinate, y its second.
struct Move {
    int x = 0;
    int y = 0;
    Colour colour = 0;
};

constexpr int cellIndex(int x, int y) {
    return x * kBoardSize + y;
}
constexpr Colour opponent(Colour colour) {
    return 3 - colour;
}

// A 64-bit mixing generator for the hashing keys, which are built from fixed seeds so that
// they are the same in every run and on every platform.
constexpr uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace quintet
