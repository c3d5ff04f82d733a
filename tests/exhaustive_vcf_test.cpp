// The hard suite's judge of wins by fours (exhaustive_vcf.h) on small boards drawn as
// pictures: the play-out of a named line accepts a win and names the first fault of a line that
// is none, and the exhaustive search proves the answer or says that its bound stopped it.
#include "exhaustive_vcf.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support.h"

namespace quintet {

void PrintTo(FourAnswer answer, std::ostream* out) {
    *out << (answer == FourAnswer::Wins    ? "a win"
             : answer == FourAnswer::NoWin ? "no win"
                                           : "out of bound");
}

namespace {

// Row y of a picture is the string rows[y], its character x the cell (x, y); X is colour 1,
// the attacker in every case, and O colour 2.
const std::vector<std::string> kOpenThree = {"", "..XXX"};
const std::vector<std::string> kClosedThree = {"", "OXXX"};
// O completes five at (5, 3); X's open three on row 1 does not stop it.
const std::vector<std::string> kDefenderFour = {"", "..XXX", "", "XOOOO"};
// O completes five at (5, 3), where X makes an open four of column 5.
const std::vector<std::string> kFourThatStops = {"", "", "", "XOOOO", ".....X", ".....X", ".....X"};
// A four at (2, 5) forces O to (2, 6) and leaves X an open three on row 5.
const std::vector<std::string> kTwoFours = {"", "..O", "..X", "..X", "..X", "...XX"};
const std::vector<std::string> kFive = {"XXXXX"};

FourBoard boardOf(const std::vector<std::string>& picture) {
    int8_t cells[kCellCount] = {};
    for (const Move& stone : fromPicture(picture)) {
        cells[cellIndex(stone.x, stone.y)] = static_cast<int8_t>(stone.colour);
    }
    FourBoard board;
    setUpFourBoard(board, cells);
    return board;
}

struct LineCase {
    const char* what;
    std::vector<std::string> picture;
    std::vector<Move> named;  // the attacker's stones, in turn
    bool five;
    int fours;
    const char* fault;  // a part of the fault, "" for none
    bool defenderFive;
};

TEST(FourPlayOutTest, AWinEndsInFiveAndAFaultIsNamed) {
    const LineCase cases[] = {
        {"an open three made an open four", kOpenThree, {{1, 1, 1}}, true, 1, "", false},
        {"a line of two fours", kTwoFours, {{2, 5, 1}, {5, 5, 1}}, true, 2, "", false},
        {"the defender's four stopped by a four", kFourThatStops, {{5, 3, 1}}, true, 1, "", false},
        {"a stone that makes no four", kOpenThree, {{8, 8, 1}}, false, 0, "no four at 8,8", false},
        {"a stone on a stone", kOpenThree, {{2, 1, 1}}, false, 0, "not an empty cell", false},
        {"a stone of the defender", kOpenThree, {{1, 1, 2}}, false, 0, "not an empty cell", false},
        {"the defender's four left standing",
         kDefenderFour,
         {{1, 1, 1}},
         false,
         0,
         "the defender's five is not stopped",
         true},
        {"the fours run out", kClosedThree, {{4, 1, 1}}, false, 1, "no next four", false},
        {"the fours run out before the defender's four",
         kDefenderFour,
         {},
         false,
         0,
         "no next four",
         true},
        {"a five on the board", kFive, {}, false, 0, "already holds a five", false},
    };
    for (const LineCase& c : cases) {
        FourBoard board = boardOf(c.picture);
        std::size_t next = 0;
        std::vector<Move> laid;
        PlayedLine line = playOutFours(
            board, 1,
            [&](Move& move) {
                if (next == c.named.size()) return false;
                move = c.named[next++];
                return true;
            },
            [&](const Move& stone) { laid.push_back(stone); });
        EXPECT_EQ(line.five, c.five) << c.what;
        EXPECT_EQ(line.fours, c.fours) << c.what;
        EXPECT_EQ(line.defenderFive, c.defenderFive) << c.what;
        if (*c.fault == '\0') {
            EXPECT_EQ(line.fault, "") << c.what;
            // The stones told to the caller are the board's: the last of them makes the five.
            ASSERT_FALSE(laid.empty()) << c.what;
            EXPECT_EQ(laid.back().colour, 1) << c.what;
            EXPECT_TRUE(holdsFive(board, 1)) << c.what;
        } else {
            EXPECT_NE(line.fault.find(c.fault), std::string::npos) << c.what << ": " << line.fault;
        }
    }
}

struct SearchCase {
    const char* what;
    std::vector<std::string> picture;
    int64_t nodeBound;
    FourAnswer answer;
};

TEST(ExhaustiveVcfTest, ProvesTheAnswerOrSaysItsBoundStoppedIt) {
    const SearchCase cases[] = {
        {"an open three", kOpenThree, 1000, FourAnswer::Wins},
        {"a closed three", kClosedThree, 1000, FourAnswer::NoWin},
        {"an empty board", {}, 1000, FourAnswer::NoWin},
        {"a defender's four that only a stone without a four stops", kDefenderFour, 1000,
         FourAnswer::NoWin},
        {"a defender's four stopped by a four", kFourThatStops, 1000, FourAnswer::Wins},
        {"a win in two fours", kTwoFours, 1000, FourAnswer::Wins},
        {"a win in two fours, one node allowed", kTwoFours, 1, FourAnswer::OutOfBound},
    };
    // One search for all, as a test row keeps its memo from one question to the next.
    auto search = makeExhaustiveVcf();
    for (const SearchCase& c : cases) {
        FourBoard board = boardOf(c.picture);
        EXPECT_EQ(exhaustiveVcf(*search, board.cells, 1, c.nodeBound), c.answer) << c.what;
        if (c.answer != FourAnswer::Wins) continue;
        // The win, played out with the search asked afresh for each four.
        PlayedLine line = playOutFours(
            board, 1,
            [&](Move& move) {
                return exhaustiveVcf(*search, board.cells, 1, c.nodeBound, &move) ==
                       FourAnswer::Wins;
            },
            [](const Move&) {});
        EXPECT_TRUE(line.five) << c.what << ": " << line.fault;
    }
}

}  // namespace
}  // namespace quintet
