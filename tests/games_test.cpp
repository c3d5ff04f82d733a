// Whole games through the protocol, in process: scripted manager input, every reply line
// checked, with the brain's own search and with the reference one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "reference/reference_engine.h"
#include "reference/reference_vcf.h"

namespace quintet {
namespace {

std::string play(const std::string& script, bool referenceSearch) {
    auto engine = std::make_unique<Engine>();
    auto reference = std::make_unique<ReferenceSearch>();
    if (referenceSearch) useReferenceSearch(*engine, *reference);
    Input input = inputFromMemory(script);
    std::string text;
    Output output{nullptr, &text};
    EXPECT_EQ(commandLoop(*engine, input, output), 0);
    return text;
}

struct Game {
    const char* name;
    const char* script;
    const char* replies;
};

// Stones of BOARD blocks are listed with colour 2 last, so the brain plays colour 1.
const Game kGames[] = {
    // BEGIN opens at (9,9) with colour 2. After TURN 10,10 each colour has one stone, no line
    // holds a pattern, and the brain takes the fallback's first cell of the run, (9,10).
    {"opening with BEGIN", "START 20\nBEGIN\nTURN 10,10\nEND\n", "OK\n9,9\n9,10\n"},
    // The same first fallback cell when the manager moves first.
    {"opening with TURN", "START 20\nTURN 10,10\nEND\n", "OK\n9,10\n"},
    // Colour 2's four (5,5)-(8,5), closed by (4,5), must be blocked at (9,5): that cell's block
    // level is above every level of the brain's open three (10,7)-(10,9), so it is the only
    // candidate. After the harmless 0,19 the open three wins by fours. The solver first tries
    // (10,5), which the answer (10,6) refutes, then (10,6), an open four that the answer (10,5)
    // cannot stop. Once 10,10 closes the top, the four (10,6)-(10,9) completes at (10,5).
    {"block, then win by fours",
     "BOARD\n4,5,1\n10,7,1\n10,8,1\n10,9,1\n5,5,2\n6,5,2\n7,5,2\n8,5,2\nDONE\n"
     "TURN 0,19\nTURN 10,10\nEND\n",
     "9,5\n10,6\n10,5\n"},
    // The broken four (5,5), (6,5), (8,5), (9,5) completes only in its gap (7,5). Then 15,15
    // turns the closed three (12,12)-(14,14), capped by the brain at (11,11), into a four that
    // completes only at (16,16).
    {"two blocks",
     "BOARD 11,11,1 5,5,2 6,5,2 8,5,2 9,5,2 12,12,2 13,13,2 14,14,2 DONE\n"
     "TURN 15,15\nEND\n",
     "7,5\n16,16\n"},
    // (9,10) makes two fours at once, (5,10)-(9,10) with its gap at (8,10) and (9,10)-(9,13)
    // capped at (9,14); 9,9 stops the second, and the first completes at (8,10).
    {"double four",
     "BOARD\n5,10,1\n6,10,1\n7,10,1\n9,11,1\n9,12,1\n9,13,1\n4,10,2\n9,14,2\nDONE\n"
     "TURN 9,9\nEND\n",
     "9,10\n8,10\n"},
    // Completing its own four (12,3)-(12,6) at (12,7) wins at once, so the brain does not turn
    // to the ends of the opponent's open four (3,5)-(3,8), although they come first.
    {"own five before a block",
     "BOARD 12,3,1 12,4,1 12,5,1 12,6,1 12,2,2 3,5,2 3,6,2 3,7,2 3,8,2 DONE\nEND\n", "12,7\n"},
};

TEST(GamesTest, ScriptedGames) {
    for (const Game& game : kGames) {
        for (bool reference : {false, true}) {
            SCOPED_TRACE(std::string(game.name) +
                         (reference ? ", reference search" : ", own search"));
            EXPECT_EQ(play(game.script, reference), game.replies);
        }
    }
}

// A BOARD position that the brain wins by fours is answered with the solver's first move.
TEST(GamesTest, BoardWithVcfAnswersTheSolversMove) {
    const Move stones[] = {{4, 10, 2}, {5, 10, 1}, {6, 10, 1}, {7, 10, 1},
                           {9, 11, 1}, {9, 12, 1}, {9, 13, 1}, {9, 14, 2}};
    auto engine = std::make_unique<Engine>();
    for (const Move& stone : stones) setCell(engine->position, stone);
    Move solver{-1, -1, 1};
    auto reference = std::make_unique<ReferenceSearch>();
    reference->position = &engine->position;
    ASSERT_TRUE(findVcfReference(*reference, 1, &solver));

    std::string script = "BOARD\n";
    for (const Move& stone : stones) {
        script += std::to_string(stone.x) + "," + std::to_string(stone.y) + "," +
                  std::to_string(stone.colour) + "\n";
    }
    script += "DONE\nEND\n";
    std::string expected = std::to_string(solver.x) + "," + std::to_string(solver.y) + "\n";
    for (bool reference : {false, true}) {
        EXPECT_EQ(play(script, reference), expected)
            << (reference ? "reference search" : "own search");
    }
}

}  // namespace
}  // namespace quintet
