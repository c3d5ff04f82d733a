// The compile-time checks of the pattern catalogue: each one rejects a pattern that breaks what
// it checks, and the bound on four-making pairs per line scan takes the best choice of matches.
#include <gtest/gtest.h>

#include <vector>

#include "eval/pattern_checks.h"

namespace quintet {
namespace {

// Names one predicate of the pattern catalogue per value, so that a table row can say which check
// must reject its text; passes() maps the value to the call.
enum class Check { WellFormed, TheFive, OnlyEmptyCells, BothColours, PairsIntoFives };

bool passes(Check check, const PatternText& text) {
    // The conversion runs before the check is chosen, so patternFromText also receives the
    // malformed rows, such as a mark row of three signs under four cells, and has to survive them.
    Pattern pattern = patternFromText(text);
    switch (check) {
        case Check::WellFormed:
            return isWellFormed(text);
        case Check::TheFive:
            return isTheFive(pattern);
        case Check::OnlyEmptyCells:
            return marksOnlyEmptyCells(pattern);
        case Check::BothColours:
            return marksForBothColours(pattern);
        case Check::PairsIntoFives:
            return fourMarksPairIntoFives(pattern);
    }
    // Every case above returns, so only a value outside the enumerators gets here.
    return false;
}

TEST(PatternChecksTest, EachCheckRejectsAPatternThatBreaksIt) {
    struct Case {
        const char* what;
        PatternText text;
        // Apart from this check only WellFormed is asserted; a text may break others unnoticed.
        Check failing;
    };
    // A text holds the cells, the owner's marks, the opponent's marks and, fourth, how far the
    // scan moves on after a match.
    const Case cases[] = {
        {"a mark row shorter than the cells", {"-XX-", "5..5", "4..", 1, 2}, Check::WellFormed},
        {"an unknown cell sign", {"-XY-", "5..5", "4..4", 1, 2}, Check::WellFormed},
        {"a mark that is no mark code", {"-XX-", "5..2", "4..4", 1, 2}, Check::WellFormed},
        {"a scan that would not move on", {"-XX-", "5..5", "4..4", 0, 2}, Check::WellFormed},
        {"more cells than a window",
         {"-XX-X-X--", "5.......5", "4.......4", 1, 2},
         Check::WellFormed},
        {"a five with a mark beside it", {"XXXXX", "....9", ".....", 5, 10000}, Check::TheFive},
        {"four stones in place of the five", {"XXXX", "....", "....", 4, 10000}, Check::TheFive},
        {"a mark on a stone", {"-XX-", "55.5", "4..4", 1, 2}, Check::OnlyEmptyCells},
        {"a defend mark on the other colour's stone",
         {"OXXXX-", ".....9", "8....8", 5, 12},
         Check::OnlyEmptyCells},
        {"no mark for the opponent", {"-XX-", "5..5", "....", 1, 2}, Check::BothColours},
        {"no mark for the owner", {"-XX-", "....", "4..4", 1, 2}, Check::BothColours},
        {"two four-making cells too far apart",
         {"-XXX---", "7.....7", "6.....6", 5, 9},
         Check::PairsIntoFives},
        {"two four-making cells with a gap between them",
         {"-X-X-", "3.3.3", "4.4.4", 1, 3},
         Check::PairsIntoFives},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A text meant for a later check must be well formed, or its rejection could come from bad
        // spelling rather than from the rule under test.
        if (c.failing != Check::WellFormed) {
            EXPECT_TRUE(passes(Check::WellFormed, c.text));
        }
        EXPECT_FALSE(passes(c.failing, c.text));
    }
}

TEST(PatternChecksTest, FourPairBoundTakesTheBestChoiceOfMatches) {
    struct Case {
        const char* what;
        std::vector<PatternText> texts;
        int lineLength;
        int most;
    };
    // Pairs are marked cells that fit in one five with the stones: closedThree has one (2 and 3),
    // openThree three (0-1, 1-5, 5-6), shortStride two (0-1, 1-5).
    const PatternText closedThree = {"XX--X", "..33.", "..44.", 2, 3};
    const PatternText openThree = {"--XXX--", "77...77", ".6...6.", 5, 9};
    const PatternText shortStride = {"--XXX-", "77...7", ".6...6", 2, 8};
    // On 20 cells shortStride starts at 0, 2, ... 14, eight matches of two pairs, hence 16;
    // openThree starts at 0, 5 and 10, hence 9. On 7 cells two closed threes give 2, one open
    // three gives 3. The first row depends on the catalogue, so changing a pattern there can
    // change its number.
    const Case cases[] = {
        {"the catalogue on a line of the board",
         {std::begin(kPatternTexts), std::end(kPatternTexts)},
         kBoardSize,
         16},
        {"a short stride repeated along the line", {shortStride}, 20, 16},
        {"one match that just fits", {shortStride}, 6, 2},
        {"a line too short for the pattern", {shortStride}, 5, 0},
        {"one open three rather than two closed ones", {closedThree, openThree}, 7, 3},
        {"three open threes in a row", {openThree}, 20, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Pattern> patterns;
        for (const PatternText& text : c.texts) patterns.push_back(patternFromText(text));
        EXPECT_EQ(
            mostFourPairsInAScan(patterns.data(), static_cast<int>(patterns.size()), c.lineLength),
            c.most);
    }
}

}  // namespace
}  // namespace quintet
