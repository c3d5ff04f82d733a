// The brain's run-time checks: QUINTET_ASSERT, which aborts with its file, line and condition in
// the builds that check (sanitizer, fuzz) and evaluates nothing in the others, and the Position
// checks, which must pass on every Position that setCell and its take-backs leave and name the
// field of one whose incremental data no longer follows from its cells.
#include "eval/checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eval/pattern_catalogue.h"
#include "eval/position.h"
#include "search/search_common.h"
#include "support.h"

namespace quintet {
namespace {

TEST(Assert, EvaluatesItsConditionOnlyInTheBuildsThatCheck) {
    int evaluations = 0;
    QUINTET_ASSERT(++evaluations > 0);
    EXPECT_EQ(evaluations, QUINTET_CHECKS ? 1 : 0);
}

// Colour 1 has an open three on row 2; colour 2 an open four on column 12, (12,2)-(12,5), whose
// stone (12,4) the cheap check is asked about.
const std::vector<std::string> kFixture = {
    "", "", "   XXX      O", "            O", "     O      O", "    X X     O", "       X",
};
constexpr int kColumnTwelve = 12;  // the index of the four's line, of direction 0
const int kThroughCell = cellIndex(12, 4);
const int kOpenEnd = cellIndex(12, 1);

class PositionCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clearPosition(*position, cache.get());
        for (const Move& stone : fromPicture(kFixture)) setCell(*position, stone);
    }
    std::unique_ptr<LineEvaluationCache> cache = std::make_unique<LineEvaluationCache>();
    std::unique_ptr<Position> position = std::make_unique<Position>();
};

// One field changed behind the evaluation's back; `full` is what positionMismatch names, `lines`
// what linesMismatch names for the lines through (12,4) (nullptr where that check does not look).
struct Corruption {
    const char* name;
    void (*corrupt)(Position&);
    const char* full;
    const char* lines;
};

const Corruption kCorruptions[] = {
    {"a level along a line", [](Position& p) { p.levels[2][kOpenEnd][0] = 0; }, "levels", "levels"},
    {"a level of the colour-0 slab", [](Position& p) { p.levels[0][kOpenEnd][0] = 1; }, "levels",
     "levels"},
    {"a cell level", [](Position& p) { --p.cellLevels[2][kOpenEnd]; }, "cell levels",
     "cell levels"},
    {"a levelled-cell bit",
     [](Position& p) { p.levelledCells[2][kOpenEnd >> 6] ^= uint64_t{1} << (kOpenEnd & 63); },
     "levelled cells", "levelled cells"},
    {"a count of cells at a level", [](Position& p) { ++p.cellsAtLevel[1][1]; },
     "cells at each level", nullptr},
    {"a line score", [](Position& p) { p.lineScores[kColumnTwelve] += 1; }, "line scores",
     "line scores"},
    {"the total", [](Position& p) { p.totalScore += 1; }, "total score", "total score"},
    {"a line mark", [](Position& p) { p.lineMarks[kColumnTwelve] = 0; }, "line marks",
     "line marks"},
    {"a count of marking lines", [](Position& p) { ++p.markingLines[1]; }, "marking lines",
     "marking lines"},
    {"a line's five or open four", [](Position& p) { p.lineFiveOrOpenFour[kColumnTwelve] = 0; },
     "lines' fives or open fours", "lines' fives or open fours"},
    {"the count of lines with a five or an open four",
     [](Position& p) { ++p.linesWithFiveOrOpenFour; }, "lines with a five or an open four",
     "lines with a five or an open four"},
    {"a line code", [](Position& p) { p.lineCodes[kColumnTwelve] ^= 1; }, "line codes",
     "line codes"},
    {"a stone written straight into the cells", [](Position& p) { p.cells[cellIndex(12, 6)] = 2; },
     "line codes", "line codes"},
    {"a cell that holds no colour", [](Position& p) { p.cells[cellIndex(12, 8)] = 3; }, "cells",
     "line codes"},
    {"the Zobrist key", [](Position& p) { p.hash ^= 1; }, "Zobrist keys", nullptr},
};

TEST_F(PositionCheckTest, NamesTheFieldThatNoLongerFollowsFromTheCells) {
    ASSERT_EQ(positionMismatch(*position), nullptr);
    ASSERT_EQ(linesMismatch(*position, kThroughCell), nullptr);
    const Position intact = *position;
    for (const Corruption& corruption : kCorruptions) {
        SCOPED_TRACE(corruption.name);
        *position = intact;
        corruption.corrupt(*position);
        EXPECT_STREQ(positionMismatch(*position), corruption.full);
        EXPECT_STREQ(linesMismatch(*position, kThroughCell), corruption.lines);
    }
}

TEST_F(PositionCheckTest, CellsMatchTheLineCodesUntilAStoneIsLeftBehind) {
    EXPECT_TRUE(cellsMatchLineCodes(*position));
    position->cells[kOpenEnd] = 1;  // as a solver's trial stone, which the evaluation never sees
    EXPECT_FALSE(cellsMatchLineCodes(*position));
    position->cells[kOpenEnd] = 0;
    EXPECT_TRUE(cellsMatchLineCodes(*position));
}

// Random games with trial stones placed and taken back at every move, both ways the search does
// it (restoreCell and takeBack), stones overwritten and boards filled: neither check may object
// to a Position that the evaluation keeps itself.
TEST(PositionCheck, PassesEveryPositionThatSetCellAndTheTakeBacksLeave) {
    auto cache = std::make_unique<LineEvaluationCache>();
    auto position = std::make_unique<Position>();
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> anyCell(0, kCellCount - 1);
    int checked = 0;
    for (int game = 0; game < 6; ++game) {
        clearPosition(*position, game % 2 == 0 ? cache.get() : nullptr);
        for (int turn = 0; turn < 120; ++turn) {
            int cell = anyCell(random);
            Move stone{cell / kBoardSize, cell % kBoardSize, 1 + turn % 2};
            setCell(*position, stone);
            int trialCell = anyCell(random);
            if (position->cells[trialCell] != 0) continue;
            Move trial{trialCell / kBoardSize, trialCell % kBoardSize, opponent(stone.colour)};
            StoneChange change;
            setCell(*position, trial, change);
            restoreCell(*position, trial, change);
            ASSERT_EQ(linesMismatch(*position, trialCell), nullptr) << "game " << game;
            setCell(*position, trial);
            takeBack(*position, trial);
            ASSERT_EQ(linesMismatch(*position, trialCell), nullptr) << "game " << game;
            ASSERT_EQ(positionMismatch(*position), nullptr) << "game " << game;
            ++checked;
        }
    }
    for (const Move& stone : fullBoard(3, 4)) setCell(*position, stone);
    EXPECT_EQ(positionMismatch(*position), nullptr);
    EXPECT_GT(checked, 300);
}

#if QUINTET_CHECKS

// The failure message names the file, the line and the condition.
struct OffTheBoard {
    const char* name;
    Move move;
    const char* message;
};

const OffTheBoard kOffTheBoard[] = {
    {"x below 0", {-1, 4, 1}, "position\\.cpp:[0-9]+: check failed: move\\.x >= 0"},
    {"x past the edge", {20, 4, 1}, "position\\.cpp:[0-9]+: check failed: move\\.x >= 0"},
    {"y past the edge", {4, 20, 2}, "position\\.cpp:[0-9]+: check failed: move\\.x >= 0"},
    {"no colour", {4, 4, 3}, "position\\.cpp:[0-9]+: check failed: move\\.colour >= 0"},
};

TEST_F(PositionCheckTest, DeathOfAStoneOffTheBoardOrOfNoColour) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const OffTheBoard& bad : kOffTheBoard) {
        SCOPED_TRACE(bad.name);
        EXPECT_DEATH(setCell(*position, bad.move), bad.message);
    }
}

// A level of (12,0) that the stone on (12,19) leaves as it is: restoreCell puts back what the
// stone changed and nothing else, and the check after it finds the rest.
TEST_F(PositionCheckTest, DeathOfATakeBackThatLeavesAnInconsistentPosition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Move stone{12, 19, 1};
    StoneChange change;
    setCell(*position, stone, change);
    position->levels[1][cellIndex(12, 0)][0] = MarkFive;
    EXPECT_DEATH(restoreCell(*position, stone, change),
                 "check failed: linesMismatch\\(position, cell\\) == nullptr");
}

TEST_F(PositionCheckTest, DeathOfATakeBackOfAStoneThatIsNotThere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Move stone{12, 19, 1};
    StoneChange change;
    setCell(*position, stone, change);
    EXPECT_DEATH(restoreCell(*position, {12, 19, 2}, change), "check failed: position\\.cells");
}

#endif

}  // namespace
}  // namespace quintet
