// The pattern catalogue and the window table compiled from it: each entry against its written
// form, single indexes, totals and ownership counts.
#include "eval/window_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quintet {
namespace {

class WindowTableTest : public ::testing::Test {
  protected:
    void SetUp() override { buildEvaluationTables(); }
};

TEST_F(WindowTableTest, CatalogueHoldsTwentyFivePatterns) {
    EXPECT_EQ(gCatalogue.count, 25);
}

// Each entry as the catalogue is written down: X the owner's stone, O the other colour, - empty,
// a dot for no mark. A typo in one of the int definitions shows up here.
TEST_F(WindowTableTest, EntriesMatchTheirWrittenForm) {
    struct Written {
        const char* cells;
        int stride;
        int score;
        const char* attack;
        const char* defend;
    };
    const Written written[] = {
        {"XXXXX", 5, 10000, ".....", "....."}, {"-XXXX-", 5, 1000, "9....9", "8....8"},
        {"OXXXX-", 5, 12, ".....9", ".....8"}, {"-XXXXO", 6, 12, "9.....", "8....."},
        {"X-XXX", 5, 13, ".9...", ".8..."},    {"XXX-X", 5, 13, "...9.", "...8."},
        {"XX-XX", 5, 13, "..9..", "..8.."},    {"--XXX--", 5, 9, "77...77", ".6...6."},
        {"-XXX--", 4, 8, "7...77", "6...6."},  {"--XXX-", 2, 8, "77...7", ".6...6"},
        {"--XXXO", 4, 3, "33....", "44...."},  {"OXXX--", 4, 3, "....33", "....44"},
        {"OXX-X-", 4, 3, "...3.3", "...4.4"},  {"OX-XX-", 4, 3, "..3..3", "..4..4"},
        {"-X-XXO", 4, 3, "3.3...", "4.4..."},  {"-XX-XO", 4, 3, "3..3..", "4..4.."},
        {"XX--X", 2, 3, "..33.", "..44."},     {"X--XX", 2, 3, ".33..", ".44.."},
        {"X-X-X", 2, 3, ".3.3.", ".4.4."},     {"-X-XX-", 3, 8, "7.7..7", "6.6..6"},
        {"-XX-X-", 3, 8, "7..7.7", "6..6.6"},  {"--XX-O", 4, 2, "55..4.", "44..4."},
        {"-XX--", 3, 2, "5..55", "4..44"},     {"-XX-", 1, 2, "5..5", "4..4"},
        {"-X-X-", 1, 2, "5.5.5", "4.4.4"},
    };
    ASSERT_EQ(gCatalogue.count, 25);
    for (int k = 0; k < 25; ++k) {
        const Written& w = written[k];
        const Pattern& p = gCatalogue.patterns[k];
        int length = static_cast<int>(std::strlen(w.cells));
        ASSERT_EQ(p.length, length) << "pattern " << k + 1;
        EXPECT_EQ(p.stride, w.stride) << "pattern " << k + 1;
        EXPECT_EQ(p.score, w.score) << "pattern " << k + 1;
        for (int i = 0; i < length; ++i) {
            char c = w.cells[i];
            int own = c == 'X' ? 1 : c == 'O' ? 2 : 0;
            int twin = c == 'X' ? 2 : c == 'O' ? 1 : 0;
            int attack = w.attack[i] == '.' ? 0 : w.attack[i] - '0';
            int defend = w.defend[i] == '.' ? 0 : w.defend[i] - '0';
            EXPECT_EQ(p.cells[i], own) << "pattern " << k + 1 << " cell " << i;
            EXPECT_EQ(p.swappedCells[i], twin) << "pattern " << k + 1 << " cell " << i;
            EXPECT_EQ(p.attackMarks[i], attack) << "pattern " << k + 1 << " cell " << i;
            EXPECT_EQ(p.defendMarks[i], defend) << "pattern " << k + 1 << " cell " << i;
        }
    }
}

TEST_F(WindowTableTest, IndexesNameTheFirstMatchingPattern) {
    struct Case {
        int index;
        int patternId;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, "eight empty cells"},
        {21824, 1, "XXXXX---"},
        {43648, -1, "OOOOO---"},
        {21840, 1, "six stones in a row"},
        {21856, 1, "XXXXXO--"},
        {5440, 2, "-XXXX---"},
        {5445, 2, "-XXXX-XX"},
        {1344, 8, "--XXX---"},
        {1348, 10, "--XXX-X-"},
        {1352, 10, "--XXX-O-"},
        {5120, 23, "-XX-----"},
        {5184, 21, "-XX-X---"},
        {5216, 16, "-XX-XO--"},
        {10240, -23, "-OO-----"},
        {0xC000, 0, "first cell of code 3"},
        {21887, 1, "XXXXX then three cells of code 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gWindowTable.patternIds[c.index], c.patternId) << c.what;
    }
}

TEST_F(WindowTableTest, EntriesPerPatternAndSign) {
    int owned[26][2] = {};
    int total = 0;
    for (int index = 0; index < kWindowCount; ++index) {
        int id = gWindowTable.patternIds[index];
        if (id == 0) continue;
        ++total;
        ++owned[id > 0 ? id : -id][id > 0 ? 0 : 1];
    }
    EXPECT_EQ(total, 1920);
    for (int id = 1; id <= 25; ++id) {
        int length = gCatalogue.patterns[id - 1].length;
        int expected = length == 5 ? 64 : length == 6 ? 16 : length == 7 ? 4 : 256;
        if (id == 10) expected = 12;
        if (id == 24) expected = 160;
        EXPECT_EQ(owned[id][0], expected) << "pattern " << id;
        EXPECT_EQ(owned[id][1], expected) << "twin of pattern " << id;
    }
}

}  // namespace
}  // namespace quintet
