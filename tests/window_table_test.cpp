// The pattern catalogue and the window table made from it at compile time: each entry against
// its numeric form, every window against the first-match rule, single indexes, and ownership
// counts.
#include "eval/window_table.h"

#include <gtest/gtest.h>

namespace quintet {
namespace {

// The catalogue as numbers, one row per pattern: length, stride, score, then the cells, attack
// marks and defend marks, `length` values each. A slip in a written row shows up here.
TEST(WindowTableTest, CatalogueMatchesItsNumericForm) {
    // The widest row sets the 24: 3 leading numbers plus three groups of 7 for the one pattern of
    // seven cells. Shorter rows are zero-filled by the language, so a missing value at a row's end
    // reads as 0 and not as an error.
    const int rows[][24] = {
        {5, 5, 10000, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {6, 5, 1000, 0, 1, 1, 1, 1, 0, 9, 0, 0, 0, 0, 9, 8, 0, 0, 0, 0, 8},
        {6, 5, 12, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 8},
        {6, 6, 12, 0, 1, 1, 1, 1, 2, 9, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0},
        {5, 5, 13, 1, 0, 1, 1, 1, 0, 9, 0, 0, 0, 0, 8, 0, 0, 0},
        {5, 5, 13, 1, 1, 1, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 8, 0},
        {5, 5, 13, 1, 1, 0, 1, 1, 0, 0, 9, 0, 0, 0, 0, 8, 0, 0},
        {7, 5, 9, 0, 0, 1, 1, 1, 0, 0, 7, 7, 0, 0, 0, 7, 7, 0, 6, 0, 0, 0, 6, 0},
        {6, 4, 8, 0, 1, 1, 1, 0, 0, 7, 0, 0, 0, 7, 7, 6, 0, 0, 0, 6, 0},
        {6, 2, 8, 0, 0, 1, 1, 1, 0, 7, 7, 0, 0, 0, 7, 0, 6, 0, 0, 0, 6},
        {6, 4, 3, 0, 0, 1, 1, 1, 2, 3, 3, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0},
        {6, 4, 3, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 4, 4},
        {6, 4, 3, 2, 1, 1, 0, 1, 0, 0, 0, 0, 3, 0, 3, 0, 0, 0, 4, 0, 4},
        {6, 4, 3, 2, 1, 0, 1, 1, 0, 0, 0, 3, 0, 0, 3, 0, 0, 4, 0, 0, 4},
        {6, 4, 3, 0, 1, 0, 1, 1, 2, 3, 0, 3, 0, 0, 0, 4, 0, 4, 0, 0, 0},
        {6, 4, 3, 0, 1, 1, 0, 1, 2, 3, 0, 0, 3, 0, 0, 4, 0, 0, 4, 0, 0},
        {5, 2, 3, 1, 1, 0, 0, 1, 0, 0, 3, 3, 0, 0, 0, 4, 4, 0},
        {5, 2, 3, 1, 0, 0, 1, 1, 0, 3, 3, 0, 0, 0, 4, 4, 0, 0},
        {5, 2, 3, 1, 0, 1, 0, 1, 0, 3, 0, 3, 0, 0, 4, 0, 4, 0},
        {6, 3, 8, 0, 1, 0, 1, 1, 0, 7, 0, 7, 0, 0, 7, 6, 0, 6, 0, 0, 6},
        {6, 3, 8, 0, 1, 1, 0, 1, 0, 7, 0, 0, 7, 0, 7, 6, 0, 0, 6, 0, 6},
        {6, 4, 2, 0, 0, 1, 1, 0, 2, 5, 5, 0, 0, 4, 0, 4, 4, 0, 0, 4, 0},
        {5, 3, 2, 0, 1, 1, 0, 0, 5, 0, 0, 5, 5, 4, 0, 0, 4, 4},
        {4, 1, 2, 0, 1, 1, 0, 5, 0, 0, 5, 4, 0, 0, 4},
        {5, 1, 2, 0, 1, 0, 1, 0, 5, 0, 5, 0, 5, 4, 0, 4, 0, 4},
    };
    // Has to stop the test, since the loop below would read past the 25 rows if the catalogue grew
    // without them.
    ASSERT_EQ(kPatternCount, 25);
    for (int k = 0; k < kPatternCount; ++k) {
        SCOPED_TRACE(testing::Message() << "pattern " << k + 1 << " " << kPatternTexts[k].cells);
        const int* row = rows[k];
        const Pattern& p = kCatalogue.patterns[k];
        int length = row[0];
        // Where the two mark groups begin depends on the length, so a wrong length would make
        // every later comparison in the row meaningless.
        ASSERT_EQ(p.length, length);
        EXPECT_EQ(p.stride, row[1]);
        EXPECT_EQ(p.score, row[2]);
        // Runs over the whole room, not just the length: slots past a pattern's end must hold 0.
        // The length test also keeps row[3 + i] from running on into the attack marks.
        for (int i = 0; i < kPatternCellRoom; ++i) {
            int cell = i < length ? row[3 + i] : 0;
            EXPECT_EQ(p.cells[i], cell) << "cell " << i;
            // The twin exchanges the two colours and leaves empty cells empty.
            EXPECT_EQ(p.swappedCells[i], cell == 0 ? 0 : opponent(cell)) << "cell " << i;
            // For length 6 the attack marks start at row[9] and the defend marks at row[15]; in
            // the second row these hold 9 and 8.
            EXPECT_EQ(p.attackMarks[i], i < length ? row[3 + length + i] : 0) << "cell " << i;
            EXPECT_EQ(p.defendMarks[i], i < length ? row[3 + 2 * length + i] : 0) << "cell " << i;
        }
    }
}

// The rule the table stands for, applied to one window: the first entry, in catalogue order,
// whose cells or whose twin's cells the window begins with.
int firstPatternIdOf(int window) {
    int codes[kWindowCells];
    // Two bits a cell, the first cell in the highest pair: 5440 is 00 01 01 01 01 00 00 00, which
    // reads -XXXX---.
    for (int i = 0; i < kWindowCells; ++i) codes[i] = (window >> (2 * (kWindowCells - 1 - i))) & 3;
    for (int k = 0; k < kPatternCount; ++k) {
        const Pattern& p = kCatalogue.patterns[k];
        bool own = true;
        bool twin = true;
        // Cells past the pattern's length are not looked at, so they may hold any code, even 3.
        for (int i = 0; i < p.length; ++i) {
            own = own && codes[i] == p.cells[i];
            twin = twin && codes[i] == p.swappedCells[i];
        }
        // Every pattern has a stone, where the two forms differ, so at most one of them can match
        // and the order of these two tests is free. The order of k is not: --XXX--- begins with
        // patterns 8 and 10, and 8 must win.
        if (own) return k + 1;
        if (twin) return -(k + 1);
    }
    return 0;
}

TEST(WindowTableTest, EveryWindowNamesTheFirstPatternItBeginsWith) {
    for (int window = 0; window < kWindowCount; ++window) {
        ASSERT_EQ(kWindowTable.patternIds[window], firstPatternIdOf(window)) << "window " << window;
    }
}

// Literal answers, independent of the matching loop above, which could share a mistake with the
// table.
TEST(WindowTableTest, IndexesNameTheFirstMatchingPattern) {
    struct Case {
        int index;
        int patternId;
        const char* what;
    };
    // Several cases differ in one cell to show precedence: a stone in the seventh cell turns
    // --XXX--- from pattern 8 to 10, and -XX-X--- goes from 21 to 16 when an O follows. Code 3
    // matches no pattern cell, so it rules out a match only inside the pattern's length.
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
        EXPECT_EQ(kWindowTable.patternIds[c.index], c.patternId) << c.what;
    }
}

TEST(WindowTableTest, EntriesPerPatternAndSign) {
    // Ids start at 1, so row 0 stays unused; column 0 counts positive ids and column 1 the twins.
    int owned[kPatternCount + 1][2] = {};
    int total = 0;
    for (int index = 0; index < kWindowCount; ++index) {
        int id = kWindowTable.patternIds[index];
        if (id == 0) continue;
        ++total;
        ++owned[id > 0 ? id : -id][id > 0 ? 0 : 1];
    }
    EXPECT_EQ(total, 1920);
    for (int id = 1; id <= kPatternCount; ++id) {
        int length = kCatalogue.patterns[id - 1].length;
        // A pattern of length n leaves 8 - n cells free, four codes each: 64 windows for length 5,
        // 256 for length 4.
        int expected = length == 5 ? 64 : length == 6 ? 16 : length == 7 ? 4 : 256;
        // Pattern 10 begins 16 windows, but the 4 with an empty seventh cell belong to pattern 8.
        if (id == 10) expected = 12;
        // Pattern 24, -XX-, begins 256 windows; earlier entries take 64 (pattern 23) and 16 each
        // (patterns 16 and 21), leaving 160.
        if (id == 24) expected = 160;
        EXPECT_EQ(owned[id][0], expected) << "pattern " << id;
        EXPECT_EQ(owned[id][1], expected) << "twin of pattern " << id;
    }
}

}  // namespace
}  // namespace quintet
