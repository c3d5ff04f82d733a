// The counter-four property of the VCF solver's tries (see counter_four_lines.h): every line
// content up to 13 cells, a fixed-seed sample of the longer ones, and lines that show what the
// property allows. tools/counter_four_check runs every content of every length.
#include <gtest/gtest.h>

#include <string_view>

#include "counter_four_lines.h"

namespace quintet {
namespace {

constexpr int kLongestEnumerated = 13;

LineContent lineOf(std::string_view text) {
    LineContent line{};
    line.length = static_cast<int>(text.size());
    for (int i = 0; i < line.length; ++i) {
        line.codes[i] = static_cast<int8_t>(text[i] == 'X' ? 1 : text[i] == 'O' ? 2 : 0);
    }
    return line;
}

void expectNoViolation(const CounterFourTally& tally) {
    EXPECT_EQ(tally.violations, 0) << tally.firstViolation;
    // The comparison is exercised: defender Threats through b do appear, and a stone does add
    // defender Threats away from b, which is why the property names b.
    EXPECT_GT(tally.throughB, 0);
    EXPECT_GT(tally.newElsewhere, 0);
}

TEST(CounterFourTest, EveryLineUpToThirteenCells) {
    CounterFourTally tally;
    for (int length = 5; length <= kLongestEnumerated; ++length) {
        LineContent line{};
        setContent(line, length, 0);
        do {
            checkCounterFour(line, tally);
        } while (nextContent(line, length));
    }
    int64_t contents = 0;
    for (int length = 5, count = 243; length <= kLongestEnumerated; ++length, count *= 3) {
        contents += count;
    }
    EXPECT_EQ(tally.lines, contents);  // every content was checked
    expectNoViolation(tally);
}

TEST(CounterFourTest, FixedSampleOfLongerLines) {
    uint64_t state = 20270104;
    CounterFourTally tally;
    LineContent line{};
    for (int length = kLongestEnumerated + 1; length <= kBoardSize; ++length) {
        for (int n = 0; n < 200000; ++n) {
            setContent(line, length, splitMix64(state));
            checkCounterFour(line, tally);
        }
    }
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
        EXPECT_EQ(tally.violations, 0) << c.name << ": " << tally.firstViolation;
    }
}

}  // namespace
}  // namespace quintet
