// The bound on the stones that must be placed before a node runs out of candidates (and so
// draws a fallback cell): boards where it must leave room for a draw, boards where it may rule
// one out, and random boards on which no fewer stones than it counts clear every marking line.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "eval/position.h"
#include "search/search.h"
#include "support.h"

namespace quintet {
namespace {

bool anyMarkingLine(const Position& position) {
    for (int lines : position.markingLines) {
        if (lines != 0) return true;
    }
    return false;
}

bool onMarkingLine(const Position& position, int cell) {
    for (int d = 0; d < kDirectionCount; ++d) {
        if (position.lineMarks[kLines.line[cell][d]]) return true;
    }
    return false;
}

// Whether `stones` stones of either colour clear every marking line. Only a stone on a marking
// line can clear one, so the others are not tried.
bool canClear(Position& position, int stones) {
    if (!anyMarkingLine(position)) return true;
    if (stones == 0) return false;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] != 0 || !onMarkingLine(position, cell)) continue;
        for (Colour colour = 1; colour <= 2; ++colour) {
            const Move stone{cell / kBoardSize, cell % kBoardSize, colour};
            setCell(position, stone);
            bool cleared = canClear(position, stones - 1);
            setCell(position, {stone.x, stone.y, 0});
            if (cleared) return true;
        }
    }
    return false;
}

struct Case {
    const char* name;
    std::vector<Move> stones;
    int bound;     // what the bound counts
    int clearing;  // the fewest stones that clear every marking line, or -1 when not checked
};

// GoogleTest prints a case by its name, not by its bytes, which hold addresses.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Directions: 0 keeps x fixed, 1 keeps y fixed, 2 raises x and y together.
const Case kCases[] = {
    {"no pattern draws at once", {{9, 9, 1}}, 0, 0},
    {"one two", {{5, 5, 1}, {5, 6, 1}}, 1, 1},
    // Lines of one direction would count these as one line.
    {"two twos far apart on one row", {{1, 3, 1}, {2, 3, 1}, {14, 3, 2}, {15, 3, 2}}, 2, 2},
    // Each direction holds one marking line.
    {"two twos in different directions", {{3, 3, 1}, {3, 4, 1}, {12, 12, 2}, {13, 13, 2}}, 2, 2},
    // The windows of the row two (3,5)-(4,5) and the column two (5,6)-(5,7) share (5,5), so
    // they count once; yet each colour's stone there makes a three of the other line.
    {"two twos whose windows share a cell count once",
     {{3, 5, 1}, {4, 5, 1}, {5, 6, 2}, {5, 7, 2}},
     1,
     2},
    // The scan counts the five (0,10)-(4,10) and moves past the broken four (2,10)-(6,10) under
    // it; only the two (14,10)-(15,10) keeps the row marking.
    {"a broken four under a five is no window of its own",
     {{0, 10, 1},
      {1, 10, 1},
      {2, 10, 1},
      {3, 10, 1},
      {4, 10, 1},
      {6, 10, 1},
      {7, 10, 2},
      {14, 10, 2},
      {15, 10, 2}},
     1,
     1},
    // More than the five stones that the root's subtree places before its last candidates.
    {"six twos far apart rule out a draw anywhere in the search",
     {{1, 1, 1},
      {1, 2, 1},
      {1, 10, 2},
      {1, 11, 2},
      {10, 1, 1},
      {11, 1, 1},
      {10, 10, 2},
      {11, 11, 2},
      {17, 4, 1},
      {17, 5, 1},
      {16, 16, 2},
      {17, 16, 2}},
     6,
     -1},
};

class DrawBoundTest : public ::testing::TestWithParam<Case> {};

TEST_P(DrawBoundTest, CountsTheStonesThatClearEveryWindow) {
    const Case& c = GetParam();
    auto position = std::make_unique<Position>();
    clearPosition(*position);
    for (const Move& stone : c.stones) setCell(*position, stone);
    EXPECT_EQ(stonesToClearEveryWindow(*position, 10), c.bound);
    // Counting stops at `enough`.
    EXPECT_EQ(stonesToClearEveryWindow(*position, 1), c.bound < 1 ? c.bound : 1);
    if (c.clearing < 0) return;
    EXPECT_FALSE(c.clearing > 0 && canClear(*position, c.clearing - 1));
    EXPECT_TRUE(canClear(*position, c.clearing));
}

INSTANTIATE_TEST_SUITE_P(Boards, DrawBoundTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testNameOf(info.param.name); });

// Random boards, crowded and sparse: wherever the bound counts k stones, no k - 1 stones of any
// colours clear every marking line (checked up to two stones).
TEST(DrawBoundRandomTest, NoFewerStonesClearEveryMarkingLine) {
    auto position = std::make_unique<Position>();
    std::mt19937 rng(1);
    int checked = 0;
    for (int board = 0; board < 400 && checked < 60; ++board) {
        clearPosition(*position);
        int stones = 2 + static_cast<int>(rng() % 30);
        int spread = 5 + static_cast<int>(rng() % 15);
        for (int k = 0; k < stones; ++k) {
            int x = (kBoardSize - spread) / 2 + static_cast<int>(rng() % spread);
            int y = (kBoardSize - spread) / 2 + static_cast<int>(rng() % spread);
            if (position->cells[cellIndex(x, y)] == 0) {
                setCell(*position, {x, y, 1 + static_cast<int>(rng() % 2)});
            }
        }
        int bound = stonesToClearEveryWindow(*position, 3);
        if (bound < 2) continue;
        ++checked;
        EXPECT_FALSE(canClear(*position, bound - 1)) << "board " << board << ", bound " << bound;
    }
    EXPECT_GE(checked, 40);
}

}  // namespace
}  // namespace quintet
