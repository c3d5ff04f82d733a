// The closing line of a BOARD block decides whether the brain thinks: a block that ends
// without DONE gets the fatal reply at once, and no search is started for a move that would
// never be written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "protocol/command_loop.h"
#include "protocol/engine.h"

namespace quintet {
namespace {

// Stands in for the search: counts its calls and answers the first empty cell.
bool countingThink(void* context, Move& move, int) {
    ++*static_cast<int*>(context);
    move.x = 0;
    move.y = 0;
    return true;
}

struct Case {
    std::string_view name, input;
    std::string output;
    int thinks;
};

constexpr std::string_view kFatal = "ERROR Fatal Error, Protocol Mismatch!\n";

TEST(BoardClosingTest, ThinksOnlyWhenTheBlockIsClosedByDone) {
    const std::string fatal(kFatal);
    const Case cases[] = {
        {"closed by DONE", "BOARD\n5,5,1\nDONE\nEND\n", "0,0\n", 1},
        {"an empty block closed by DONE", "BOARD\nDONE\nEND\n", "0,0\n", 1},
        {"DONE followed by a blank", "BOARD\n5,5,1\nDONE \nSTART 20\n", fatal, 0},
        {"DONEX", "BOARD\n5,5,1\nDONEX\nSTART 20\n", fatal, 0},
        {"lower case done", "BOARD\n5,5,1\ndone\nSTART 20\n", fatal, 0},
        {"input ends inside the block", "BOARD\n5,5,1\n", fatal, 0},
        {"a blank before the BOARD line end", "BOARD \nDONE\nSTART 20\n", fatal, 0},
        {"a bad stone", "BOARD\n5,5,3\nDONE\nSTART 20\n",
         "ERROR Error while updating board!\n" + fatal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = std::make_unique<Engine>();
        int thinks = 0;
        SearchHooks hooks;
        hooks.thinker = {countingThink, &thinks};
        engine->hooks = &hooks;
        std::string written;
        Input input = inputFromMemory(c.input);
        Output output;
        output.text = &written;
        EXPECT_EQ(commandLoop(*engine, input, output), 0);
        EXPECT_EQ(written, c.output);
        EXPECT_EQ(thinks, c.thinks);
    }
}

}  // namespace
}  // namespace quintet
