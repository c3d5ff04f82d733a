// The command loop run in-process on memory streams: the game state that the replies alone do
// not show (stones, their colours and the brain's colour). The protocol table's replies are
// checked, in this process and through the executable, by process_test.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "protocol_cases.h"
#include "support.h"

namespace quintet {
namespace {

// One Engine driven through the command loop, with what a test reads off its board.
struct EngineSession {
    // Runs the bytes on this session's engine, so a later call goes on with the same board and
    // colours. The status is expected to be 0 even where the replies end in a fatal error, and a
    // wrong status is reported without stopping the test.
    std::string play(std::string_view bytes) {
        LoopRun run = runLoop(*engine, bytes);
        EXPECT_EQ(run.status, 0);
        return run.output;
    }

    int cell(int x, int y) const { return engine->position.cells[cellIndex(x, y)]; }

    int stoneCount(Colour colour) const {
        int count = 0;
        for (int index = 0; index < kCellCount; ++index) {
            if (engine->position.cells[index] == colour) ++count;
        }
        return count;
    }
    // Subtracts the empty cells, so a cell with any value other than 0 counts, even one that is
    // neither 1 nor 2.
    int stoneCount() const { return kCellCount - stoneCount(0); }

    // The colour on the cell that a move reply names; -1 when the text is no move reply.
    Colour colourAtReply(std::string_view reply) const {
        int x = -1;
        int y = -1;
        char end = 0;
        std::string text(reply);
        // %c has to take the line end right after y: "9,10\n" gives three conversions, "9,10"
        // gives two and "OK\n" none. Scanning stops there, so replies after the first line go
        // unnoticed.
        if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &end) != 3 || end != '\n') return -1;
        if (x < 0 || x >= kBoardSize || y < 0 || y >= kBoardSize) return -1;
        return cell(x, y);
    }

    // Writes straight to the position and not through the loop, so ownColour stays as it was.
    // empty may be null when emptyCount is 0, as its loop then reads nothing.
    void fillBoardExcept(int emptyCount, const Move* empty) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y)
                setCell(engine->position, {x, y, fillColour(x, y)});
        }
        for (int i = 0; i < emptyCount; ++i) setCell(engine->position, {empty[i].x, empty[i].y, 0});
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

// Joining the session to the fixture lets a TEST_F body call play and cell directly. GoogleTest
// builds a new fixture for each test, so each one starts with a new Engine.
struct EngineState : ::testing::Test, EngineSession {};

// What a session leaves behind: the replies, the stones and the brain's colour. A reply of kAnyMove
// stands for a move reply whose cell holds replyColour.
constexpr std::string_view kAnyMove = "*";

struct StateCase {
    const char* name;
    std::string_view before;  // played first; its replies are not checked
    std::string_view commands;
    std::string_view reply;
    Colour replyColour;
    std::vector<Move> cells;  // each with the colour it must hold, 0 for empty
    // Totals over the whole board, which catch a stone on a cell that the row does not list. In
    // the row where TURN overwrites a stone, the brain answers 10,10 with colour 1 on 9,10, and
    // the second TURN puts colour 2 there. With the brain's new stone that leaves one stone of
    // colour 1 and two of colour 2.
    int ones, twos;           // the stones of each colour
    Colour ownColour;         // 0 where the case does not fix it
};

const StateCase kStateCases[] = {
    {"a fresh engine has an empty board and colour one", "", "END\n", "", 0, {}, 0, 0, 1},
    {"BEGIN opens with colour two at the centre",
     "",
     "BEGIN\nEND\n",
     "9,9\n",
     0,
     {{9, 9, 2}},
     0,
     1,
     2},
    {"a TURN after BEGIN keeps colour two",
     "BEGIN\nEND\n",
     "TURN 10,10\nEND\n",
     kAnyMove,
     2,
     {{10, 10, 1}},
     1,
     2,
     2},
    // BEGIN asks for a game's first move, so it starts a new game: its stone never lands on a
    // stone left by earlier commands.
    {"BEGIN after moves starts a new game",
     "TURN 9,9\nEND\n",
     "BEGIN\nEND\n",
     "9,9\n",
     0,
     {{9, 9, 2}},
     0,
     1,
     2},
    {"TURN places the opponent then the brain",
     "",
     "TURN 3,4\nEND\n",
     "9,10\n",
     0,
     {{3, 4, 2}, {4, 3, 0}, {9, 10, 1}},
     1,
     1,
     1},
    {"TURN overwrites a stone",
     "TURN 10,10\nEND\n",
     "TURN 9,10\nEND\n",
     kAnyMove,
     1,
     {{9, 10, 2}, {10, 10, 2}},
     1,
     2,
     1},
    {"PLAY is TURN",
     "",
     "BEGIN\nPLAY 3,4\nEND\n",
     "9,9\n9,10\n",
     0,
     {{3, 4, 1}, {9, 10, 2}},
     1,
     2,
     2},
    {"BOARD starts a new game",
     "BEGIN\nTURN 5,5\nEND\n",
     "BOARD\n10,10,1\nDONE\nEND\n",
     kAnyMove,
     2,
     {{9, 9, 0}, {5, 5, 0}, {10, 10, 1}},
     1,
     1,
     2},
    {"an empty block after BEGIN makes the brain colour two",
     "BEGIN\nEND\n",
     "BOARD\nDONE\nEND\n",
     kAnyMove,
     2,
     {},
     0,
     1,
     2},
    {"a bad stone keeps the stones before it",
     "",
     "BOARD\n10,10,1\n20,5,1\nDONE\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n",
     0,
     {{10, 10, 1}},
     1,
     0,
     0},
    {"a closing line other than DONE places no move",
     "",
     "BOARD\n10,10,1\ndone\n",
     "ERROR Fatal Error, Protocol Mismatch!\n",
     0,
     {{10, 10, 1}},
     1,
     0,
     2},
    {"START of another size leaves the game alone",
     "BEGIN\nEND\n",
     "START 19\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n",
     0,
     {{9, 9, 2}},
     0,
     1,
     2},
    {"START 20 starts a new game", "BEGIN\nEND\n", "START 20\nEND\n", "OK\n", 0, {}, 0, 0, 1},
    {"INFO leaves the game alone",
     "BEGIN\nEND\n",
     "INFO timeout_turn 5\nINFO max_memory 0\nINFO folder x\nEND\n",
     "",
     0,
     {{9, 9, 2}},
     0,
     1,
     2},
};

TEST(EngineStateTable, EachSessionLeavesItsStonesAndColour) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        EngineSession session;
        if (!c.before.empty()) session.play(c.before);
        std::string reply = session.play(c.commands);
        if (c.reply == kAnyMove) {
            // colourAtReply gives -1 for text that is no move, which differs from the 1 or 2 these
            // rows expect, so a wrong kind of reply fails here too.
            EXPECT_EQ(session.colourAtReply(reply), c.replyColour) << reply;
        } else {
            EXPECT_EQ(reply, c.reply);
        }
        for (const Move& expected : c.cells) {
            EXPECT_EQ(session.cell(expected.x, expected.y), expected.colour)
                << expected.x << "," << expected.y;
        }
        EXPECT_EQ(session.stoneCount(1), c.ones);
        EXPECT_EQ(session.stoneCount(2), c.twos);
        if (c.ownColour != 0) {
            EXPECT_EQ(session.engine->ownColour, c.ownColour);
        }
    }
}

TEST(EngineBoard, TheBlockSetsTheStonesAndTheBrainsColour) {
    struct Case {
        const char* name;
        std::string_view input;
        // Counts the entries used in stones and not the stones left on the board, so an entry with
        // colour 0 counts as well. Unused entries are zero and would read as an empty cell 0,0 if
        // the loop went past this count.
        int stoneCount;
        Move stones[3];
        Colour ownColour;
    };
    // The rows fit one rule: the brain takes the colour opposite to the last entry that is not 0,
    // and 2 when there is none. The first two rows hold the same stones in opposite order and
    // expect 1 and 2, so the order decides and not the number of stones.
    const Case cases[] = {
        {"colour 1 then colour 2",
         "BOARD\n10,10,1\n10,11,2\nDONE\n",
         2,
         {{10, 10, 1}, {10, 11, 2}},
         1},
        {"colour 2 then colour 1",
         "BOARD\n10,11,2\n10,10,1\nDONE\n",
         2,
         {{10, 11, 2}, {10, 10, 1}},
         2},
        {"the block on one line",
         "BOARD 3,4,2 5,6,1 7,8,2 DONE\n",
         3,
         {{3, 4, 2}, {5, 6, 1}, {7, 8, 2}},
         1},
        {"an empty block", "BOARD\nDONE\n", 0, {}, 2},
        {"a stone emptied again", "BOARD\n7,7,1\n7,7,0\nDONE\n", 1, {{7, 7, 0}}, 2},
        {"only an emptied cell", "BOARD\n7,7,0\nDONE\n", 1, {{7, 7, 0}}, 2},
        {"an emptied cell after colour 2",
         "BOARD\n5,5,2\n8,8,0\nDONE\n",
         2,
         {{5, 5, 2}, {8, 8, 0}},
         1},
    };
    for (const Case& c : cases) {
        auto engine = std::make_unique<Engine>();
        LoopRun run = runLoop(*engine, c.input);
        EXPECT_EQ(run.status, 0) << c.name;
        int x = -1;
        int y = -1;
        // The inputs have no END, so an error line can follow the move, and the format ignores it.
        // ASSERT ends the whole test, because x and y could otherwise stay -1 and index outside
        // the board.
        ASSERT_EQ(std::sscanf(run.output.c_str(), "%d,%d", &x, &y), 2) << c.name << run.output;
        EXPECT_EQ(engine->ownColour, c.ownColour) << c.name;
        EXPECT_EQ(engine->position.cells[cellIndex(x, y)], c.ownColour) << c.name;
        int expectedStones = 1;
        for (int i = 0; i < c.stoneCount; ++i) {
            const Move& stone = c.stones[i];
            // This runs after the reply, so for an entry of colour 0 it also demands that the
            // brain moved elsewhere.
            EXPECT_EQ(engine->position.cells[cellIndex(stone.x, stone.y)], stone.colour)
                << c.name << " at " << stone.x << "," << stone.y;
            if (stone.colour != 0) ++expectedStones;
        }
        int stones = 0;
        for (int8_t colour : engine->position.cells) stones += colour != 0;
        EXPECT_EQ(stones, expectedStones) << c.name;
    }
}

TEST_F(EngineState, ATurnOnAFullBoardPlacesNothingAndTheLoopGoesOn) {
    fillBoardExcept(0, nullptr);
    // START 19 is the marker that the loop reads on, because START 20 would start a new game and
    // clear the board that is checked next.
    EXPECT_EQ(play("TURN 0,0\nSTART 19\nEND\n"),
              "ERROR No empty cell!\nERROR Unsupport size of board, supported size is 20!\n");
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            // The new engine plays colour 1, so the opponent's stone at 0,0 is 2, and it stays
            // although no reply is possible.
            EXPECT_EQ(cell(x, y), x == 0 && y == 0 ? 2 : fillColour(x, y)) << x << "," << y;
        }
    }
}

TEST_F(EngineState, ABoardBlockThatFillsTheBoardGetsNoMove) {
    std::string block = "BOARD\n";
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            block += std::to_string(x) + "," + std::to_string(y) + "," +
                     std::to_string(fillColour(x, y)) + "\n";
        }
    }
    block += "DONE\nSTART 19\nEND\n";
    EXPECT_EQ(play(block),
              "ERROR No empty cell!\nERROR Unsupport size of board, supported size is 20!\n");
    EXPECT_EQ(stoneCount(), kCellCount);
}

// The last empty cell lies in row 0, which no fallback square covers.
TEST_F(EngineState, TheLastEmptyCellIsFoundOutsideTheSquares) {
    // TURN 19,19 fills one of these two gaps and leaves 0,0 as the brain's only move. TURN 5,6
    // then overwrites a stone on a full board.
    const Move empty[] = {{0, 0, 0}, {19, 19, 0}};
    fillBoardExcept(2, empty);
    EXPECT_EQ(play("TURN 19,19\nTURN 5,6\nSTART 19\nEND\n"),
              "0,0\nERROR No empty cell!\nERROR Unsupport size of board, supported size is 20!\n");
    EXPECT_EQ(cell(0, 0), 1);
    EXPECT_EQ(cell(19, 19), 2);
    EXPECT_EQ(cell(5, 6), 2);
}

}  // namespace
}  // namespace quintet
