// Boards the test files share: the fillings of a crowded board, boards drawn as pictures, a
// board with its colours swapped, and the cells of seeded games of random moves near the centre.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/board.h"

namespace quintet {

using Stones = std::vector<Move>;

// A filling of every cell in which no line holds five of one colour: along x the colours
// alternate, along y and the diagonals they come in runs of two, so a full board is still a
// game in progress.
inline Colour fillColour(int x, int y) {
    return (y + 2 * x) % 4 < 2 ? 1 : 2;
}

// Every cell taken but (emptyX, emptyY) (none when emptyX is -1), in runs of at most two stones
// of a colour along every direction, so that no line holds a pattern at all.
inline Stones fullBoard(int emptyX, int emptyY) {
    Stones stones;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (x != emptyX || y != emptyY) stones.push_back({x, y, 1 + (x / 2 + y) % 2});
        }
    }
    return stones;
}

// Row y of the picture is the string rows[y], its character x the cell (x, y): X is colour 1,
// O colour 2, anything else an empty cell.
inline Stones fromPicture(const std::vector<std::string>& rows) {
    Stones stones;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            if (rows[y][x] == 'X') stones.push_back({x, y, 1});
            if (rows[y][x] == 'O') stones.push_back({x, y, 2});
        }
    }
    return stones;
}

// A case's text as a test name: its letters and digits.
inline std::string testNameOf(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
}

inline Stones swapColours(Stones stones) {
    for (Move& stone : stones) stone.colour = opponent(stone.colour);
    return stones;
}

inline uint32_t nextRandom(uint64_t& state) {
    return static_cast<uint32_t>(splitMix64(state) >> 32);
}

// The cell of move `ply` of a game of random moves: an empty cell within four of a point that
// drifts about the centre with the ply, so that games crowd into fours and threes; -1 when 200
// draws meet no empty cell.
inline int randomNearCell(const int8_t* cells, int ply, uint64_t& state) {
    for (int tries = 0; tries < 200; ++tries) {
        int x = 10 + static_cast<int>(nextRandom(state) % 9) - 4 + (ply % 7) - 3;
        int y = 10 + static_cast<int>(nextRandom(state) % 9) - 4 + (ply % 5) - 2;
        int cell = cellIndex(x, y);
        if (cells[cell] == 0) return cell;
    }
    return -1;
}

}  // namespace quintet
