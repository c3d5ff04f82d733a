// The window table compiled from the catalogue: single indexes, totals and ownership counts.
#include "eval/window_table.h"

#include <gtest/gtest.h>

namespace quintet {
namespace {

class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override { buildEvaluationTables(); }
};

TEST_F(WindowTableTest, CatalogueHoldsTwentyFivePatterns) { EXPECT_EQ(gCatalogue.count, 25); }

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
