// The generator and the fallback move: the fixed draw sequence, the growing squares around the
// centre, the 101 draws of a square, the last resort outside the squares, and a full board.
#include "search/fallback.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quintet {
namespace {

constexpr int kDrawsPerSquare = 101;
constexpr int kSquareCount = 8;

// The cell that one draw gives in the square of side `side`: x is drawn before y.
Move drawCell(RandomSource& random, int side) {
    int corner = 10 - (side - 1) / 2;
    int x = corner + drawRandom(random) % side;
    int y = corner + drawRandom(random) % side;
    return {x, y, 0};
}

bool sameCell(const Move& a, const Move& b) {
    return a.x == b.x && a.y == b.y;
}

bool inSquare(int x, int y, int side) {
    int half = (side - 1) / 2;
    return x >= 10 - half && x <= 10 + half && y >= 10 - half && y <= 10 + half;
}

RandomSource advanced(RandomSource random, int draws) {
    for (int i = 0; i < draws; ++i) drawRandom(random);
    return random;
}

class Fallback : public ::testing::Test {
  protected:
    void place(int x, int y, Colour colour) { position.cells[cellIndex(x, y)] = colour; }

    void fillSquare(int side) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                if (inSquare(x, y, side)) place(x, y, 1 + (x + y) % 2);
            }
        }
    }

    // Calls the fallback and checks that it left the cells as they were.
    bool fallback(Colour colour, RandomSource& random, Move& move) {
        int8_t before[kCellCount];
        std::memcpy(before, position.cells, sizeof before);
        bool found = fallbackMove(position, colour, random, move);
        EXPECT_EQ(std::memcmp(before, position.cells, sizeof before), 0);
        return found;
    }

    Position position{};
};

TEST(RandomSourceTest, FirstDrawsOfARun) {
    RandomSource random;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(drawRandom(random), value);
}

TEST_F(Fallback, TheFirstFallbackOfARunIsNineTen) {
    RandomSource random;
    Move move;
    ASSERT_TRUE(fallback(2, random, move));
    EXPECT_EQ(move.x, 9);
    EXPECT_EQ(move.y, 10);
    EXPECT_EQ(move.colour, 2);
}

// On a board without stones every fallback takes its first draw, two values of the generator.
TEST_F(Fallback, AnEmptyBoardTakesTheFirstDrawOfTheSmallestSquare) {
    RandomSource random;
    RandomSource replay;
    for (int call = 0; call < 1000; ++call) {
        Move expected = drawCell(replay, 5);
        Move move;
        ASSERT_TRUE(fallback(1 + call % 2, random, move));
        EXPECT_TRUE(sameCell(move, expected)) << "call " << call;
        EXPECT_EQ(move.colour, 1 + call % 2);
        ASSERT_EQ(random.state, replay.state) << "call " << call;
    }
}

TEST_F(Fallback, TheHundredAndFirstDrawOfASquareCounts) {
    // Find a generator state whose 101st draw in the 5 x 5 square gives a cell that the 100
    // draws before it all missed, then leave only that cell of the square empty.
    RandomSource start;
    Move last;
    while (true) {
        RandomSource replay = start;
        Move cells[kDrawsPerSquare];
        for (Move& cell : cells) cell = drawCell(replay, 5);
        last = cells[kDrawsPerSquare - 1];
        bool missed = true;
        for (int i = 0; i + 1 < kDrawsPerSquare; ++i) missed = missed && !sameCell(cells[i], last);
        if (missed) break;
        drawRandom(start);
    }
    fillSquare(5);
    place(last.x, last.y, 0);

    RandomSource random = start;
    Move move;
    ASSERT_TRUE(fallback(1, random, move));
    EXPECT_TRUE(sameCell(move, last)) << move.x << "," << move.y;
    EXPECT_EQ(random.state, advanced(start, 2 * kDrawsPerSquare).state);
}

TEST_F(Fallback, AFullSquareHandsItsDrawsOnToTheNextSquare) {
    // A start whose first draw in the 7 x 7 square, right after the 101 failed draws in the
    // 5 x 5 one, lands outside the 5 x 5 square.
    RandomSource start;
    Move first;
    while (true) {
        RandomSource replay = advanced(start, 2 * kDrawsPerSquare);
        first = drawCell(replay, 7);
        if (!inSquare(first.x, first.y, 5)) break;
        drawRandom(start);
    }
    fillSquare(5);

    RandomSource random = start;
    Move move;
    ASSERT_TRUE(fallback(2, random, move));
    EXPECT_TRUE(sameCell(move, first)) << move.x << "," << move.y;
    EXPECT_EQ(random.state, advanced(start, 2 * kDrawsPerSquare + 2).state);
}

// Row 0 and column 0 lie outside every square: after all 808 draws fail, the fallback takes the
// first empty cell in x-major order.
TEST_F(Fallback, CellsOutsideTheSquaresComeInXMajorOrder) {
    struct Case {
        const char* name;
        int emptyCount;
        Move empty[4];
        Move expected;
    };
    const Case cases[] = {
        {"row 0 and column 0", 0, {}, {0, 0, 0}},
        {"two cells of row 0 and two of column 0", 4, {{5, 0}, {19, 0}, {0, 13}, {0, 7}}, {0, 7}},
        {"two cells of column 0", 2, {{19, 0}, {5, 0}}, {5, 0}},
        {"the last cell of column 0", 1, {{19, 0}}, {19, 0}},
    };
    for (const Case& c : cases) {
        std::memset(position.cells, 0, sizeof position.cells);
        fillSquare(19);
        if (c.emptyCount > 0) {
            for (int i = 0; i < kBoardSize; ++i) {
                place(0, i, 1);
                place(i, 0, 2);
            }
            for (int i = 0; i < c.emptyCount; ++i) place(c.empty[i].x, c.empty[i].y, 0);
        }
        RandomSource random;
        Move move;
        ASSERT_TRUE(fallback(1, random, move)) << c.name;
        EXPECT_TRUE(sameCell(move, c.expected)) << c.name << ": " << move.x << "," << move.y;
        EXPECT_EQ(random.state, advanced(RandomSource{}, 2 * kDrawsPerSquare * kSquareCount).state)
            << c.name;
    }
}

TEST_F(Fallback, TheOnlyEmptyCellIsFound) {
    const Move lastCells[] = {{19, 19, 0}, {1, 1, 0}, {10, 10, 0}, {0, 19, 0}};
    for (const Move& empty : lastCells) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) place(x, y, 1 + (x + y) % 2);
        }
        place(empty.x, empty.y, 0);
        RandomSource random;
        Move move;
        ASSERT_TRUE(fallback(2, random, move));
        EXPECT_TRUE(sameCell(move, empty)) << move.x << "," << move.y;
    }
}

TEST_F(Fallback, AFullBoardHasNoCell) {
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) place(x, y, 1 + (x + y) % 2);
    }
    RandomSource random;
    Move move{-1, -2, -3};
    EXPECT_FALSE(fallback(1, random, move));
    EXPECT_EQ(move.x, -1);
    EXPECT_EQ(move.y, -2);
    EXPECT_EQ(move.colour, -3);
}

// Two generators used in turn on the same positions: the cells follow from the positions alone.
TEST_F(Fallback, TwoFreshGeneratorsGiveTheSameCells) {
    RandomSource first;
    RandomSource second;
    for (int step = 0; step < 300; ++step) {
        Move a;
        Move b;
        ASSERT_TRUE(fallback(1, first, a));
        ASSERT_TRUE(fallback(1, second, b));
        ASSERT_TRUE(sameCell(a, b)) << "step " << step;
        EXPECT_EQ(position.cells[cellIndex(a.x, a.y)], 0);
        place(a.x, a.y, 1 + step % 2);
    }
    EXPECT_EQ(first.state, second.state);
}

}  // namespace
}  // namespace quintet
