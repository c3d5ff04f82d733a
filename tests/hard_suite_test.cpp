// The hard suite against the literal search: on every position of bench/hard_suite.txt that the
// literal search finishes, both searches start fresh from the same generator and must give the
// same move, root value and generator state. Also the suite file's reader.
#include "../bench/hard_suite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "eval/position.h"
#include "reference/reference_search.h"
#include "reference/reference_vcf.h"
#include "search/search.h"
#include "search/vcf.h"
#include "searchers.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUINTET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINTET_SANITIZED 1
#endif
#endif

namespace quintet {

// What a test's listing shows of its position, in place of the struct's bytes.
void PrintTo(const HardPosition& position, std::ostream* out) {
    int stones = 0;
    for (char c : position.stones) stones += c == ' ';
    if (!position.stones.empty()) ++stones;
    *out << position.name << ": colour " << position.colour << " to move, " << stones << " stones";
}

namespace {

#ifdef QUINTET_SANITIZED
// The sanitizers slow both searches some fourfold; past this literal time in an optimised build,
// the positions would take the whole file past a few minutes.
constexpr int kLiteralMsBudget = 6000;
#else
constexpr int kLiteralMsBudget = 1 << 30;
#endif

std::vector<HardPosition> hardSuite() {
    std::vector<HardPosition> suite;
    readHardSuite(QUINTET_SOURCE_DIR "/bench/hard_suite.txt", suite);
    return suite;
}

class HardSuiteTest : public testing::TestWithParam<HardPosition> {};

TEST_P(HardSuiteTest, FastSearchMatchesLiteral) {
    const HardPosition& entry = GetParam();
    if (!literalFinishes(entry)) GTEST_SKIP() << "the literal search does not finish on it";
    if (entry.literalMs > kLiteralMsBudget) {
        GTEST_SKIP() << "the literal search takes " << entry.literalMs
                     << " ms on it in an optimised build; too slow under the sanitizers";
    }
    auto s = makeSearchers();
    ASSERT_TRUE(layHardPosition(s->position, entry.stones, &s->cache));
    Position before = s->position;
    const int colour = entry.colour;

    // The literal think in its two steps, so that its root value is seen.
    Move literalMove{0, 0, colour};
    bool solved = findVcfReference(s->literal, colour, &literalMove);
    bool literalMoved = solved;
    int literalValue = 0;
    if (!solved) {
        Move chosen{-1, -1, colour};
        literalValue = static_cast<int>(
            referenceNegamax(s->literal, kRootDepth, colour, &chosen, kMinimumLevel));
        literalMoved = chosen.x >= 0;
        if (literalMoved) literalMove = chosen;
    }

    clearSearch(s->fast);
    Move fastMove{0, 0, colour};
    bool fastMoved = think(s->fast, fastMove);
    EXPECT_EQ(fastMoved, literalMoved);
    EXPECT_EQ(fastMove.x, literalMove.x);
    EXPECT_EQ(fastMove.y, literalMove.y);
    EXPECT_EQ(s->fastRandom.state, s->literalRandom.state);
    EXPECT_EQ(std::memcmp(&before, &s->position, sizeof before), 0);

    if (!solved) {
        s->fastRandom = RandomSource{};
        clearSearch(s->fast);
        Move chosen{-1, -1, colour};
        EXPECT_EQ(negamax(s->fast, kRootDepth, colour, &chosen), literalValue);
        EXPECT_EQ(s->fastRandom.state, s->literalRandom.state);
    }
}

// "crowded-s1-b42" becomes crowded_s1_b42: test names take letters, digits and underscores.
std::string testName(const testing::TestParamInfo<HardPosition>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Suite, HardSuiteTest, testing::ValuesIn(hardSuite()), testName);

// Self-play positions of the suite that the literal search takes minutes on, but where the
// solver's limit changes which calls answer: there the brain's limit and the reply first
// wherever it may be must give what the solver always first gives (the search that the literal
// one is compared with above). Taking a stopped call for "no win" changes the move on each.
const char* const kLimitPositions[] = {"selfplay-s2026-g2447-t59", "selfplay-s2026-g2149-t64",
                                       "selfplay-s2026-g2152-t119", "selfplay-s2026-g374-t118",
                                       "selfplay-s2026-g2149-t66"};

struct Thought {
    int value;
    Move move;
    uint64_t randomState;
};

Thought thinkWithLimit(Searchers& s, int colour, int64_t records) {
    clearSearch(s.fast);
    s.fast.vcfRecordsBeforeReply = records;
    s.fastRandom = RandomSource{};
    Position before = s.position;
    Thought thought{0, {-1, -1, colour}, 0};
    thought.value = negamax(s.fast, kRootDepth, colour, &thought.move);
    thought.randomState = s.fastRandom.state;
    EXPECT_EQ(std::memcmp(&before, &s.position, sizeof before), 0);
    return thought;
}

TEST(HardSuiteLimitTest, EveryLimitGivesTheSolverFirstSearch) {
    std::vector<HardPosition> suite = hardSuite();
    auto s = makeSearchers();
    for (const char* name : kLimitPositions) {
        const HardPosition* entry = nullptr;
        for (const HardPosition& candidate : suite) {
            if (candidate.name == name) entry = &candidate;
        }
        ASSERT_NE(entry, nullptr) << name << " is not in the suite";
        ASSERT_TRUE(layHardPosition(s->position, entry->stones, &s->cache));
        Thought expected = thinkWithLimit(*s, entry->colour, kNoRecordLimit);
        for (int64_t records : {kVcfRecordsBeforeReply, int64_t{0}}) {
            Thought actual = thinkWithLimit(*s, entry->colour, records);
            EXPECT_EQ(actual.value, expected.value) << name << ", limit " << records;
            EXPECT_EQ(actual.move.x, expected.move.x) << name << ", limit " << records;
            EXPECT_EQ(actual.move.y, expected.move.y) << name << ", limit " << records;
            EXPECT_EQ(actual.randomState, expected.randomState) << name << ", limit " << records;
        }
    }
}

TEST(HardSuiteFileTest, TheSuiteIsReadAndEveryPositionLays) {
    std::vector<HardPosition> suite;
    ASSERT_TRUE(readHardSuite(QUINTET_SOURCE_DIR "/bench/hard_suite.txt", suite));
    ASSERT_FALSE(suite.empty());
    Position position;
    for (const HardPosition& entry : suite) {
        EXPECT_TRUE(layHardPosition(position, entry.stones)) << entry.name;
        EXPECT_LE(std::fabs(position.totalScore), 5000) << entry.name << " holds a five";
    }
}

struct LineCase {
    const char* what;
    const char* line;
    bool valid;
    int literalMs;
};

TEST(HardSuiteFileTest, LinesAreReadOrRefused) {
    const LineCase cases[] = {
        {"three fields", "p\t1\t3,4,1 5,6,2", true, kLiteralUnknown},
        {"a literal time", "p\t2\t3,4,1\t125", true, 125},
        {"a literal that never finishes", "p\t2\t3,4,1\t-", true, kLiteralNeverFinishes},
        {"colour 3 to move", "p\t3\t3,4,1", false, 0},
        {"no stones field", "p\t1", false, 0},
        {"a literal time that is not a number", "p\t1\t3,4,1\t12ms", false, 0},
        {"an empty literal field", "p\t1\t3,4,1\t", false, 0},
        {"a fifth field", "p\t1\t3,4,1\t12\tx", false, 0},
    };
    // A name of its own, so that the optimised and the sanitized test can run side by side.
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("hard_suite_test_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt"))
            .string();
    for (const LineCase& c : cases) {
        {
            std::ofstream file(path);
            file << "# comment\n\n" << c.line << "\r\n";
        }
        std::vector<HardPosition> suite;
        bool read = readHardSuite(path, suite);
        EXPECT_EQ(read, c.valid) << c.what;
        if (read && c.valid) {
            ASSERT_EQ(suite.size(), 1u) << c.what;
            EXPECT_EQ(suite[0].name, "p");
            EXPECT_EQ(suite[0].literalMs, c.literalMs) << c.what;
        }
    }
    std::remove(path.c_str());
    std::vector<HardPosition> suite;
    EXPECT_FALSE(readHardSuite(path, suite)) << "a missing file";
}

TEST(HardSuiteFileTest, StonesAreLaidOrRefused) {
    const struct {
        const char* stones;
        bool valid;
    } cases[] = {
        {"3,4,1 5,6,2", true}, {"", true},        {"20,0,1", false},
        {"0,-1,1", false},     {"3,4,0", false},  {"3,4,1 3,4,2", false},
        {"3,4", false},        {"3,4,1x", false},
    };
    Position position;
    for (const auto& c : cases) {
        EXPECT_EQ(layHardPosition(position, c.stones), c.valid) << "'" << c.stones << "'";
    }
    ASSERT_TRUE(layHardPosition(position, "3,4,1 5,6,2"));
    EXPECT_EQ(position.cells[cellIndex(3, 4)], 1);
    EXPECT_EQ(position.cells[cellIndex(5, 6)], 2);
}

}  // namespace
}  // namespace quintet
