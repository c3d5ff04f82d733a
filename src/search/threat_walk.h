// The walk along one line that finds Threats: the scan of the evaluation, but at each counted
// match the cells where the owner makes a four are paired in line order.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "eval/window_table.h"

namespace quintet {

// Calls emit(firstCell, secondCell, owner) for each Threat of the line, in walk order.
template <typename Emit>
void walkLineThreats(const int8_t* cells, int x0, int y0, int dx, int dy, int lineLength,
                     Emit&& emit) {
    int8_t codes[kBoardSize];  // a line has at most 20 cells
    for (int i = 0; i < lineLength; ++i) codes[i] = cells[cellIndex(x0 + i * dx, y0 + i * dy)];

    scanLine(codes, lineLength, [&](int f, const Pattern& pattern, int id) {
        int owner = id > 0 ? 1 : 2;
        int previous = -1;
        for (int k = 0; k < pattern.length; ++k) {
            int mark = pattern.attackMarks[k];
            if (mark != MarkFourFromClosedThree && mark != MarkFourFromOpenThree) continue;
            int cell = cellIndex(x0 + (f + k) * dx, y0 + (f + k) * dy);
            if (previous >= 0) emit(previous, cell, owner);
            previous = cell;
        }
    });
}

}  // namespace quintet
