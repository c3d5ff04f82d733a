// The line properties of line_lemmas.h: for the counter-four property of the VCF solver's tries
// and for the line drop of the last ply, every line content up to 13 cells and a fixed-seed
// sample of the longer ones, and lines that show what the counter-four property allows.
// tools/line_lemma_check runs every content of every length.
#include "line_lemmas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace quintet {
namespace {

constexpr int kLongestEnumerated = 13;

LineContent lineOf(std::string_view text) {
    LineContent line{};
    line.length = std::min(static_cast<int>(text.size()), kBoardSize);  // a line's most cells
    for (int i = 0; i < line.length; ++i) {
        line.codes[i] = static_cast<int8_t>(text[i] == 'X' ? 1 : text[i] == 'O' ? 2 : 0);
    }
    return line;
}

void expectNoViolation(const CounterFourTally& tally) {
    EXPECT_EQ(tally.malformedThreats, 0) << tally.firstMalformed.text;
    EXPECT_GT(tally.threats, 0);
    EXPECT_EQ(tally.violations, 0) << tally.firstViolation.text;
    // The comparison is exercised: defender Threats through b do appear, and a stone does add
    // defender Threats away from b, which is why the property names b.
    EXPECT_GT(tally.throughB, 0);
    EXPECT_GT(tally.newElsewhere, 0);
}

// Every content of the lengths from 5 to kLongestEnumerated; the number of contents checked.
template <typename Tally, typename Check>
int64_t checkShortLines(Tally& tally, Check&& check) {
    int64_t contents = 0;
    for (int length = 5; length <= kLongestEnumerated; ++length) {
        LineContent line{};
        setContent(line, length, 0);
        do {
            check(line, tally);
            ++contents;
        } while (nextContent(line, length));
    }
    return contents;
}

// `perLength` contents of each length above kLongestEnumerated, drawn with a fixed seed.
template <typename Tally, typename Check>
void checkLongLines(Tally& tally, int perLength, Check&& check) {
    uint64_t state = 20270104;
    LineContent line{};
    for (int length = kLongestEnumerated + 1; length <= kBoardSize; ++length) {
        for (int n = 0; n < perLength; ++n) {
            setContent(line, length, splitMix64(state));
            check(line, tally);
        }
    }
}

int64_t contentsUpTo(int longest) {
    int64_t contents = 0;
    for (int64_t length = 5, count = 243; length <= longest; ++length, count *= 3) {
        contents += count;
    }
    return contents;
}

TEST(CounterFourTest, EveryLineUpToThirteenCells) {
    CounterFourTally tally;
    EXPECT_EQ(checkShortLines(tally, checkCounterFour), contentsUpTo(kLongestEnumerated));
    EXPECT_EQ(tally.lines, contentsUpTo(kLongestEnumerated));
    expectNoViolation(tally);
}

TEST(CounterFourTest, FixedSampleOfLongerLines) {
    CounterFourTally tally;
    checkLongLines(tally, 200000, checkCounterFour);
    expectNoViolation(tally);
}

struct LineCase {
    std::string_view name;
    std::string_view line;
    bool addsElsewhere;  // an attacker's stone uncovers a defender Threat away from its b
    bool throughB;       // after some attacker's stone a defender Threat runs through b
};

// The first line is the one in which a stone was seen to uncover a defender Threat: X on 7
// makes the scan count XXXXO as one pattern and moves its stride onto -OOO--.
constexpr LineCase kLineCases[] = {
    {"a stone shifts the strides onto a defender three", "O---XXX-O-OOO--", true, true},
    {"a stone uncovers XX--X behind it", "OOO--XX--X", true, false},
    {"an open three keeps its Threat through b", "OOO--XXX--", false, true},
};

TEST(CounterFourTest, LinesThatShowWhatThePropertyAllows) {
    for (const LineCase& c : kLineCases) {
        LineContent line = lineOf(c.line);
        CounterFourTally tally;
        checkCounterFour(line, tally);
        EXPECT_GT(tally.tries, 0) << c.name;
        EXPECT_EQ(tally.newElsewhere > 0, c.addsElsewhere) << c.name;
        EXPECT_EQ(tally.throughB > 0, c.throughB) << c.name;
        EXPECT_EQ(tally.violations, 0) << c.name << ": " << tally.firstViolation.text;
    }
}

void expectDropWithinBound(const LineDropTally& tally) {
    EXPECT_EQ(tally.violations, 0) << tally.firstViolation.text;
    // The bound is met by real drops, and lines with a five or an open four are left out.
    EXPECT_GT(tally.largestDrop, 0);
    EXPECT_GT(tally.shapeLines, 0);
    EXPECT_LT(tally.shapeLines, tally.lines);
}

TEST(LineDropLinesTest, EveryLineUpToThirteenCellsStaysWithinTheBound) {
    LineDropTally tally;
    EXPECT_EQ(checkShortLines(tally, checkLineDrop), contentsUpTo(kLongestEnumerated));
    expectDropWithinBound(tally);
}

TEST(LineDropLinesTest, FixedSampleOfLongerLinesStaysWithinTheBound) {
    LineDropTally tally;
    checkLongLines(tally, 50000, checkLineDrop);
    expectDropWithinBound(tally);
}

// The shape test that decides which lines the bound covers, against lines drawn by hand.
TEST(LineDropLinesTest, FivesAndOpenFoursAreTheShapesLeftOut) {
    struct ShapeCase {
        std::string_view line;
        bool shape;
    };
    constexpr ShapeCase kShapes[] = {
        {"-XXXXX-", true},  {"OOOOO", true},   {"-OOOO-", true},  {"XXXXXX", true},
        {"XXXX-", false},   {"-XXXX", false},  {"OXXXX-", false}, {"-XXX-X-", false},
        {"--XX-XX", false}, {"-OOOOX", false},
    };
    for (const ShapeCase& c : kShapes) {
        EXPECT_EQ(holdsFiveOrOpenFour(lineOf(c.line)), c.shape) << c.line;
    }
}

}  // namespace
}  // namespace quintet
