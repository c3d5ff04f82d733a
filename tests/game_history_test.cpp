// A game costs the same whatever the process played before: at START, BEGIN and BOARD the
// search's tables and the solver's memos stop answering from earlier games, so each think of
// a game does the work, and gives the reply, of the same game played by a fresh process with
// the same generator state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/command_loop.h"
#include "protocol/engine.h"

namespace quintet {
namespace {

struct Step {
    std::string reply;
    SearchCounters work;
};

SearchCounters workSince(const SearchCounters& before, const SearchCounters& after) {
    return {after.negamaxNodes - before.negamaxNodes, after.vcfCalls - before.vcfCalls,
            after.threatRecords - before.threatRecords};
}

// Runs the commands one at a time, as a manager sends them, each with its reply and work.
std::vector<Step> play(Engine& engine, const std::vector<std::string_view>& commands) {
    std::vector<Step> steps;
    for (std::string_view command : commands) {
        std::string text(command);
        text += "END\n";
        Input input = inputFromMemory(text);
        Step step;
        Output output;
        output.text = &step.reply;
        SearchCounters before = engine.work();
        commandLoop(engine, input, output);
        step.work = workSince(before, engine.work());
        steps.push_back(step);
    }
    return steps;
}

void expectSameSteps(const std::vector<Step>& actual, const std::vector<Step>& fresh) {
    ASSERT_EQ(actual.size(), fresh.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(actual[i].reply, fresh[i].reply);
        EXPECT_EQ(actual[i].work.negamaxNodes, fresh[i].work.negamaxNodes);
        EXPECT_EQ(actual[i].work.vcfCalls, fresh[i].work.vcfCalls);
        EXPECT_EQ(actual[i].work.threatRecords, fresh[i].work.threatRecords);
    }
}

// A game from a four-stone opening in which the brain searches and its solver works on every
// move; the opponent's stones go to far corners. The same game played again is the history
// that helps most if anything of it is remembered.
const std::vector<std::string_view> kOpeningGame = {"BOARD\n9,9,1\n10,10,2\n10,9,1\n8,10,2\nDONE\n",
                                                    "TURN 0,0\n", "TURN 19,19\n", "TURN 0,19\n",
                                                    "TURN 19,0\n"};

TEST(GameHistoryTest, EachNewGameCommandForgetsTheGamesBefore) {
    struct Case {
        std::string_view name;
        std::vector<std::string_view> game;
    };
    std::vector<std::string_view> afterStart = {"START 20\n"};
    afterStart.insert(afterStart.end(), kOpeningGame.begin(), kOpeningGame.end());
    std::vector<std::string_view> afterBegin = {"BEGIN\n", "TURN 10,10\n", "TURN 0,0\n",
                                                "TURN 19,19\n"};
    const Case cases[] = {
        {"BOARD", kOpeningGame},
        {"START before BOARD", afterStart},
        {"BEGIN", afterBegin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto played = std::make_unique<Engine>();
        play(*played, c.game);
        RandomSource before = played->random;
        std::vector<Step> again = play(*played, c.game);

        auto fresh = std::make_unique<Engine>();
        fresh->random = before;
        std::vector<Step> first = play(*fresh, c.game);
        expectSameSteps(again, first);
        EXPECT_EQ(played->random.state, fresh->random.state);
    }
}

}  // namespace
}  // namespace quintet
