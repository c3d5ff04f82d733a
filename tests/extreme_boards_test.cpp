// Boards at the limits, sent as BOARD blocks through the command loop: 400 and 399 stones, empty
// cells only in row x = 0 and column y = 0, a five already on the board, and dozens of open
// threes for both colours. Each must be answered with a move on an empty cell, or with the
// full-board error, and the sanitizer build must see no access out of bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "protocol/input.h"
#include "reference/reference_engine.h"

namespace quintet {
namespace {

using Board = std::array<int, kCellCount>;  // colour of cell (x, y) at x * 20 + y

constexpr int kDirections[4][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};

bool inside(int x, int y) {
    return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize;
}

int at(const Board& board, int x, int y) {
    return board[cellIndex(x, y)];
}

// Along every line (x + 2y) mod 4 either alternates or steps by one, so no colour gets more than
// two in a row in any direction.
Board filledWithoutFive() {
    Board board{};
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) board[cellIndex(x, y)] = (x + 2 * y) % 4 < 2 ? 1 : 2;
    }
    return board;
}

int longestRun(const Board& board, Colour colour) {
    int longest = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            for (const auto& d : kDirections) {
                if (inside(x - d[0], y - d[1]) && at(board, x - d[0], y - d[1]) == colour) continue;
                int run = 0;
                while (inside(x + run * d[0], y + run * d[1]) &&
                       at(board, x + run * d[0], y + run * d[1]) == colour) {
                    ++run;
                }
                longest = run > longest ? run : longest;
            }
        }
    }
    return longest;
}

// Runs of exactly three stones with an empty cell at both ends and a second one beyond either.
int openThrees(const Board& board, Colour colour) {
    auto empty = [&](int x, int y) { return inside(x, y) && at(board, x, y) == 0; };
    int count = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            for (const auto& d : kDirections) {
                auto cell = [&](int k) { return std::array<int, 2>{x + k * d[0], y + k * d[1]}; };
                bool three = true;
                for (int k = 0; k < 3; ++k) {
                    auto [cx, cy] = cell(k);
                    three = three && inside(cx, cy) && at(board, cx, cy) == colour;
                }
                auto [bx, by] = cell(-1);
                auto [ax, ay] = cell(3);
                auto [bbx, bby] = cell(-2);
                auto [aax, aay] = cell(4);
                if (three && empty(bx, by) && empty(ax, ay) &&
                    (empty(bbx, bby) || empty(aax, aay))) {
                    ++count;
                }
            }
        }
    }
    return count;
}

int stoneCount(const Board& board) {
    int count = 0;
    for (int colour : board) count += colour != 0;
    return count;
}

// The stones in x-major order, so the last one listed, whose colour the brain does not play, is
// the stone of the highest cell.
std::string boardCommand(const Board& board, const char* lineEnd) {
    std::string text = std::string("BOARD") + lineEnd;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (board[cell] == 0) continue;
        text += std::to_string(cell / kBoardSize) + "," + std::to_string(cell % kBoardSize) + "," +
                std::to_string(board[cell]) + lineEnd;
    }
    return text + "DONE" + lineEnd;
}

Colour lastStoneColour(const Board& board) {
    for (int cell = kCellCount - 1; cell >= 0; --cell) {
        if (board[cell] != 0) return board[cell];
    }
    return 2;  // an empty block flips the fresh brain's colour 1
}

struct Session {
    std::string output;
    Engine engine;
    std::unique_ptr<ReferenceSearch> reference = std::make_unique<ReferenceSearch>();
};

// Each case runs with the brain's search and with the reference one it must match.
class ExtremeBoardsTest : public ::testing::TestWithParam<bool> {};

void runSession(Session& session, const std::string& commands) {
    if (ExtremeBoardsTest::GetParam()) useReferenceSearch(session.engine, *session.reference);
    Input input = inputFromMemory(commands);
    Output output{nullptr, &session.output};
    ASSERT_EQ(commandLoop(session.engine, input, output), 0);
}

// The reply to a BOARD block must be a move on one of its empty cells, placed with the brain's
// colour, every other cell as the block left it.
void expectMoveOnEmptyCell(const Board& board, const std::string& commands) {
    Session session;
    runSession(session, commands);
    int x = -1;
    int y = -1;
    char end = 0;
    ASSERT_EQ(std::sscanf(session.output.c_str(), "%d,%d%c", &x, &y, &end), 3) << session.output;
    ASSERT_EQ(end, '\n') << session.output;
    EXPECT_EQ(session.output, std::to_string(x) + "," + std::to_string(y) + "\n");
    ASSERT_TRUE(inside(x, y)) << session.output;
    EXPECT_EQ(at(board, x, y), 0) << session.output;
    Colour colour = opponent(lastStoneColour(board));
    EXPECT_EQ(session.engine.ownColour, colour);
    Board after = board;
    after[cellIndex(x, y)] = colour;
    for (int cell = 0; cell < kCellCount; ++cell) {
        ASSERT_EQ(session.engine.position.cells[cell], after[cell]) << "cell " << cell;
    }
}

TEST(ExtremeBoardsFillingTest, HasNoFive) {
    Board board = filledWithoutFive();
    EXPECT_EQ(longestRun(board, 1), 2);
    EXPECT_EQ(longestRun(board, 2), 2);
    EXPECT_EQ(stoneCount(board), kCellCount);
}

TEST_P(ExtremeBoardsTest, FullBoardGetsNoEmptyCellError) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        Board board = filledWithoutFive();
        Session session;
        // A TURN on a full board overwrites a stone, and the board stays full.
        runSession(session, boardCommand(board, lineEnd) + "TURN 0,0" + lineEnd + "END" + lineEnd);
        EXPECT_EQ(session.output, "ERROR No empty cell!\nERROR No empty cell!\n");
        for (int cell = 0; cell < kCellCount; ++cell) {
            int expected = cell == 0 ? opponent(session.engine.ownColour) : board[cell];
            ASSERT_EQ(session.engine.position.cells[cell], expected) << "cell " << cell;
        }
    }
}

// With one cell left the reply can only be that cell, wherever it lies: the fallback squares never
// reach row 0 or column 0, and (0, 0) and (19, 19) are the two ends of every x-major scan.
TEST_P(ExtremeBoardsTest, OneEmptyCellIsTheReply) {
    const std::array<int, 2> cells[] = {{0, 0},   {19, 19}, {0, 19}, {19, 0},
                                        {10, 10}, {9, 9},   {0, 7}};
    for (auto [x, y] : cells) {
        Board board = filledWithoutFive();
        board[cellIndex(x, y)] = 0;
        ASSERT_EQ(stoneCount(board), kCellCount - 1);
        Session session;
        runSession(session, boardCommand(board, "\n") + "END\n");
        EXPECT_EQ(session.output, std::to_string(x) + "," + std::to_string(y) + "\n");
    }
}

// 39 empty cells, none of them in the fallback's squares, and the lines through them full.
TEST_P(ExtremeBoardsTest, EmptyOnlyAlongTheEdgesOfRowAndColumnZero) {
    Board board = filledWithoutFive();
    for (int i = 0; i < kBoardSize; ++i) {
        board[cellIndex(0, i)] = 0;
        board[cellIndex(i, 0)] = 0;
    }
    ASSERT_EQ(stoneCount(board), kCellCount - 39);
    expectMoveOnEmptyCell(board, boardCommand(board, "\n") + "END\n");
    expectMoveOnEmptyCell(board, boardCommand(board, "\r\n") + "END\r\n");
}

// A finished game sent again: a five of colour 1 in each direction, once with the brain owning
// it and once against it.
TEST_P(ExtremeBoardsTest, BoardWithAFiveAlreadyOnIt) {
    for (const auto& d : kDirections) {
        for (Colour fiveColour : {1, 2}) {
            Board board{};
            int x0 = d[0] < 0 ? 12 : 6;
            for (int k = 0; k < 5; ++k) board[cellIndex(x0 + k * d[0], 6 + k * d[1])] = fiveColour;
            for (int k = 0; k < 3; ++k) board[cellIndex(3 + k, 15)] = opponent(fiveColour);
            ASSERT_EQ(longestRun(board, fiveColour), 5);
            expectMoveOnEmptyCell(board, boardCommand(board, "\n") + "END\n");
            // The same stones with the last one of the other colour: the brain's colour flips.
            board[cellIndex(19, 19)] = opponent(lastStoneColour(board));
            expectMoveOnEmptyCell(board, boardCommand(board, "\n") + "END\n");
        }
    }
}

// Rows x = 1, 3, ..., 19 each hold four threes, "-XXX--OOO--XXX--OOO-", with the colours
// swapped from row to row so that the columns and diagonals stay quiet.
TEST_P(ExtremeBoardsTest, DozensOfOpenThreesForBothColours) {
    Board board{};
    for (int x = 1; x < kBoardSize; x += 2) {
        for (int segment = 0; segment < 4; ++segment) {
            Colour colour = (segment + x / 2) % 2 + 1;
            for (int k = 0; k < 3; ++k) board[cellIndex(x, 1 + 5 * segment + k)] = colour;
        }
    }
    ASSERT_EQ(openThrees(board, 1), 20);
    ASSERT_EQ(openThrees(board, 2), 20);
    expectMoveOnEmptyCell(board, boardCommand(board, "\n") + "END\n");
    // The colours swapped, so that the brain plays the other one.
    for (int& colour : board) colour = colour == 0 ? 0 : opponent(colour);
    expectMoveOnEmptyCell(board, boardCommand(board, "\n") + "END\n");
}

INSTANTIATE_TEST_SUITE_P(Searches, ExtremeBoardsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Reference" : "Brain";
                         });

}  // namespace
}  // namespace quintet
