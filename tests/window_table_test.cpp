// The pattern catalogue and the window table made from it at compile time: each entry against
// its written form, every window against the first-match rule, windows drawn as text, and the
// windows each pattern owns.
#include "eval/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace quintet {
namespace {

// The written forms are read here on their own terms, so that a character the compiler's reader
// would take as an empty cell (a typo in a picture, a mark row cut short) shows up as a fault.
int cellCodeOfPicture(char c) {
    return c == 'X' ? 1 : c == 'O' ? 2 : c == '-' ? 0 : -1;
}

int markCodeOfPicture(char c) {
    if (c == '.') return MarkNone;
    int code = c - '0';
    bool named = code == MarkFive || code == MarkBlockFive || code == MarkFourFromOpenThree ||
                 code == MarkBlockOpenThree || code == MarkThreeFromTwo || code == MarkMinor ||
                 code == MarkFourFromClosedThree;
    return named ? code : -1;
}

TEST(WindowTableTest, CatalogueMatchesItsWrittenForm) {
    for (int k = 0; k < kPatternCount; ++k) {
        const PatternText& text = kPatternTexts[k];
        const Pattern& p = kCatalogue.patterns[k];
        SCOPED_TRACE(testing::Message() << "pattern " << k + 1 << " " << text.cells);
        int length = static_cast<int>(std::strlen(text.cells));
        ASSERT_LE(length, kPatternCellRoom);
        ASSERT_EQ(static_cast<int>(std::strlen(text.attackMarks)), length);
        ASSERT_EQ(static_cast<int>(std::strlen(text.defendMarks)), length);
        EXPECT_EQ(p.length, length);
        EXPECT_EQ(p.stride, text.stride);
        EXPECT_GE(p.stride, 1);
        EXPECT_LE(p.stride, length);
        EXPECT_EQ(p.score, text.score);
        EXPECT_GT(p.score, 0);
        for (int i = 0; i < kPatternCellRoom; ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            if (i >= length) {
                EXPECT_EQ(p.cells[i], 0);
                EXPECT_EQ(p.swappedCells[i], 0);
                EXPECT_EQ(p.attackMarks[i], 0);
                EXPECT_EQ(p.defendMarks[i], 0);
                continue;
            }
            int cell = cellCodeOfPicture(text.cells[i]);
            int attack = markCodeOfPicture(text.attackMarks[i]);
            int defend = markCodeOfPicture(text.defendMarks[i]);
            ASSERT_GE(cell, 0) << "not a cell: " << text.cells[i];
            ASSERT_GE(attack, 0) << "not a mark: " << text.attackMarks[i];
            ASSERT_GE(defend, 0) << "not a mark: " << text.defendMarks[i];
            // A stone is already on its cell: only an empty cell can be urgent to play.
            if (cell != 0) {
                EXPECT_EQ(attack, MarkNone);
                EXPECT_EQ(defend, MarkNone);
            }
            EXPECT_EQ(p.cells[i], cell);
            EXPECT_EQ(p.swappedCells[i], cell == 0 ? 0 : opponent(cell));
            EXPECT_EQ(p.attackMarks[i], attack);
            EXPECT_EQ(p.defendMarks[i], defend);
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

// A window drawn as its eight cells, first cell first: X, O and - as in the catalogue, and # for
// code 3, which no cell holds.
int windowOf(std::string_view picture) {
    int window = 0;
    for (char c : picture) window = window * 4 + (c == '#' ? 3 : cellCodeOfPicture(c));
    return window;
}

// The patternId of the written pattern, or of its twin; 0 for no pattern.
int patternIdOf(const char* cells, bool twin) {
    if (cells == nullptr) return 0;
    for (int k = 0; k < kPatternCount; ++k) {
        if (std::strcmp(kPatternTexts[k].cells, cells) == 0) return twin ? -(k + 1) : k + 1;
    }
    ADD_FAILURE() << "no pattern " << cells;
    return 0;
}

TEST(WindowTableTest, DrawnWindowsNameTheFirstMatchingPattern) {
    struct Case {
        const char* window;
        const char* pattern;  // null for none
        bool twin;
    };
    const Case cases[] = {
        {"--------", nullptr, false},  {"XXXXX---", "XXXXX", false},
        {"OOOOO---", "XXXXX", true},   {"XXXXXX--", "XXXXX", false},
        {"XXXXXO--", "XXXXX", false},  {"-XXXX---", "-XXXX-", false},
        {"-XXXX-XX", "-XXXX-", false}, {"--XXX---", "--XXX--", false},
        {"--XXX-X-", "--XXX-", false}, {"--XXX-O-", "--XXX-", false},
        {"-XX-----", "-XX--", false},  {"-XX-X---", "-XX-X-", false},
        {"-XX-XO--", "-XX-XO", false}, {"-OO-----", "-XX--", true},
        {"#-------", nullptr, false},  {"XXXXX###", "XXXXX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_EQ(std::strlen(c.window), static_cast<std::size_t>(kWindowCells));
        EXPECT_EQ(kWindowTable.patternIds[windowOf(c.window)], patternIdOf(c.pattern, c.twin));
    }
}

// A pattern of length n owns the 4^(8 - n) windows that begin with it, less those that an earlier
// pattern takes first; its twin owns as many.
TEST(WindowTableTest, EntriesPerPatternAndSign) {
    struct Shadowed {
        const char* pattern;
        int owned;
        const char* why;
    };
    const Shadowed shadowed[] = {
        {"--XXX-", 12, "--XXX-- takes the 4 windows whose seventh cell is empty"},
        {"-XX-", 160, "-XX-XO takes 16 windows, -XX-X- 16 and -XX-- 64"},
    };
    int owned[kPatternCount + 1][2] = {};
    int total = 0;
    for (int index = 0; index < kWindowCount; ++index) {
        int id = kWindowTable.patternIds[index];
        if (id == 0) continue;
        ASSERT_LE(id > 0 ? id : -id, kPatternCount) << "window " << index;
        ++total;
        ++owned[id > 0 ? id : -id][id > 0 ? 0 : 1];
    }
    int expectedTotal = 0;
    for (int id = 1; id <= kPatternCount; ++id) {
        const char* cells = kPatternTexts[id - 1].cells;
        SCOPED_TRACE(cells);
        int expected = 1 << (2 * (kWindowCells - static_cast<int>(std::strlen(cells))));
        const char* why = "no earlier pattern begins with it";
        for (const Shadowed& s : shadowed) {
            if (std::strcmp(s.pattern, cells) == 0) {
                expected = s.owned;
                why = s.why;
            }
        }
        EXPECT_EQ(owned[id][0], expected) << why;
        EXPECT_EQ(owned[id][1], expected) << "its twin: " << why;
        expectedTotal += 2 * expected;
    }
    EXPECT_EQ(total, expectedTotal);
    for (const Shadowed& s : shadowed) EXPECT_NE(patternIdOf(s.pattern, false), 0);
}

}  // namespace
}  // namespace quintet
