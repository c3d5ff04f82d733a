// The bound on how far one stone lowers its owner's score of a line that holds no five and no
// open four, on which the last ply's early stop rests: on random boards, sparse and crowded,
// every empty cell of every such line and both colours.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "eval/position.h"
#include "search/search.h"

namespace quintet {
namespace {

TEST(LineDropTest, NoStoneLowersItsOwnersLineScoreFurtherThanTheBound) {
    auto position = std::make_unique<Position>();
    std::mt19937 rng(7);
    int largestDrop = 0;
    int checkedLines = 0;
    for (int board = 0; board < 60; ++board) {
        clearPosition(*position);
        int stones = 20 + static_cast<int>(rng() % 300);
        for (int k = 0; k < stones; ++k) {
            int x = static_cast<int>(rng() % kBoardSize), y = static_cast<int>(rng() % kBoardSize);
            if (position->cells[cellIndex(x, y)] == 0) {
                setCell(*position, {x, y, 1 + static_cast<int>(rng() % 2)});
            }
        }
        for (int cell = 0; cell < kCellCount; ++cell) {
            if (position->cells[cell] != 0) continue;
            const int x = cell / kBoardSize, y = cell % kBoardSize;
            for (Colour colour = 1; colour <= 2; ++colour) {
                int before[kDirectionCount];
                for (int d = 0; d < kDirectionCount; ++d) {
                    before[d] = static_cast<int>(position->lineScores[kLines.line[cell][d]]);
                }
                bool shapes[kDirectionCount];
                for (int d = 0; d < kDirectionCount; ++d) {
                    shapes[d] = position->lineFiveOrOpenFour[kLines.line[cell][d]] != 0;
                }
                setCell(*position, {x, y, colour});
                for (int d = 0; d < kDirectionCount; ++d) {
                    if (shapes[d]) continue;
                    int after = static_cast<int>(position->lineScores[kLines.line[cell][d]]);
                    int drop = colour == 1 ? before[d] - after : after - before[d];
                    EXPECT_LE(drop, kMostLineDrop) << "board " << board << ", cell (" << x << ","
                                                   << y << "), colour " << colour;
                    largestDrop = drop > largestDrop ? drop : largestDrop;
                    ++checkedLines;
                }
                setCell(*position, {x, y, 0});
            }
        }
    }
    EXPECT_GT(checkedLines, 100000);
    // Some stone does lower its own line: the bound is not vacuous.
    EXPECT_GT(largestDrop, 0);
}

}  // namespace
}  // namespace quintet
