// The board's 118 lines as constant tables: the cells of each line in order, and for each
// cell and direction the line through it and the cell's position along that line.
#pragma once

#include <cstdint>

#include "eval/board.h"

namespace quintet {

constexpr int kLineCount = 120;  // line indexes 0-118; 40 and 119 name no line

struct LineTables {
    int16_t cells[kLineCount][kBoardSize];  // the cells of a line, from its start cell on
    int8_t length[kLineCount];
    uint8_t line[kCellCount][kDirectionCount];      // the line of each direction through a cell
    uint8_t position[kCellCount][kDirectionCount];  // the cell's position along that line
};

constexpr LineTables makeLineTables() {
    LineTables tables{};
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            int cell = cellIndex(x, y);
            int sum = x + y;
            int line[4] = {x, 20 + y, x > y ? 40 + x - y : 60 + y - x, 80 + sum};
            int position[4] = {y, x, x > y ? y : x, sum < kBoardSize ? y : kBoardSize - 1 - x};
            for (int d = 0; d < kDirectionCount; ++d) {
                tables.line[cell][d] = static_cast<uint8_t>(line[d]);
                tables.position[cell][d] = static_cast<uint8_t>(position[d]);
                tables.cells[line[d]][position[d]] = static_cast<int16_t>(cell);
                if (position[d] + 1 > tables.length[line[d]]) {
                    tables.length[line[d]] = static_cast<int8_t>(position[d] + 1);
                }
            }
        }
    }
    return tables;
}

inline constexpr LineTables kLines = makeLineTables();

}  // namespace quintet
