// The board's 118 lines: the line of each direction through a cell, and constant tables of
// each line's length and of each cell's line and position along it.
#pragma once

#include <cstdint>

#include "eval/board.h"

namespace quintet {

constexpr int kLineCount = 120;  // line indexes 0-118; 40 and 119 name no line

// The line of a direction through a cell: its start cell, step, length and index. Lines are
// numbered 0-19 (x fixed), 20-39 (y fixed), 41-59 and 60-79 (the rising diagonals below and
// above the main one) and 80-118 (the falling diagonals by x + y).
struct LineGeometry {
    int x0, y0, dx, dy, count, lineIndex;
};

constexpr LineGeometry lineThrough(int x, int y, int direction) {
    switch (direction) {
        case 0:
            return {x, 0, 0, 1, kBoardSize, x};
        case 1:
            return {0, y, 1, 0, kBoardSize, 20 + y};
        case 2:
            if (x > y) return {x - y, 0, 1, 1, kBoardSize - (x - y), 40 + (x - y)};
            return {0, y - x, 1, 1, kBoardSize - (y - x), 60 + (y - x)};
        default: {
            int s = x + y;
            if (s < kBoardSize) return {s, 0, -1, 1, s + 1, 80 + s};
            return {kBoardSize - 1, s - (kBoardSize - 1), -1, 1, 39 - s, 80 + s};
        }
    }
}

// 3.3 KB, made at compile time.
struct LineTables {
    int8_t length[kLineCount];
    uint8_t line[kCellCount][kDirectionCount];      // the line of each direction through a cell
    uint8_t position[kCellCount][kDirectionCount];  // the cell's position along that line
};

constexpr LineTables makeLineTables() {
    LineTables tables{};
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            int cell = cellIndex(x, y);
            for (int d = 0; d < kDirectionCount; ++d) {
                LineGeometry geometry = lineThrough(x, y, d);
                int position = geometry.dy != 0 ? (y - geometry.y0) / geometry.dy
                                                : (x - geometry.x0) / geometry.dx;
                tables.line[cell][d] = static_cast<uint8_t>(geometry.lineIndex);
                tables.position[cell][d] = static_cast<uint8_t>(position);
                tables.length[geometry.lineIndex] = static_cast<int8_t>(geometry.count);
            }
        }
    }
    return tables;
}

inline constexpr LineTables kLines = makeLineTables();

// 4.7 KB, made at compile time.
struct LineCells {
    int16_t cells[kLineCount][kBoardSize];  // the cells of a line, from its start cell on
};

constexpr LineCells makeLineCells() {
    LineCells lines{};
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            lines.cells[kLines.line[cell][d]][kLines.position[cell][d]] =
                static_cast<int16_t>(cell);
        }
    }
    return lines;
}

inline constexpr LineCells kLineCells = makeLineCells();

}  // namespace quintet
