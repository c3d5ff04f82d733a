// The fast search and the fast VCF solver against their reference forms: on fixed-seed random
// positions and semi-random games, every answer, root value and generator state must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "../bench/bench_suite.h"
#include "eval/position.h"
#include "reference/reference_search.h"
#include "reference/reference_vcf.h"
#include "search/search.h"
#include "search/vcf.h"
#include "searchers.h"

namespace quintet {
namespace {

// Both solvers on both attackers: the same answer and first move, the Position untouched.
void expectSolversAgree(Searchers& s, const char* where) {
    Position& position = s.position;
    for (Colour attacker = 1; attacker <= 2; ++attacker) {
        Position before = position;
        Move reference{-1, -1, 0};
        Move fast{-1, -1, 0};
        bool a = findVcfReference(s.reference, attacker, &reference);
        bool b = findVcf(s.fast.vcf, position, attacker, &fast);
        ASSERT_EQ(a, b) << where << ", attacker " << attacker;
        if (a) {
            ASSERT_EQ(reference.x, fast.x) << where;
            ASSERT_EQ(reference.y, fast.y) << where;
        }
        ASSERT_EQ(std::memcmp(&before, &position, sizeof position), 0) << where;
    }
}

// Root value, move and generator state of both searches with a root of this depth, from the
// same generator state.
void expectRootsAgree(Searchers& s, int depth, Colour colour, const std::string& where) {
    Move reference{-1, -1, colour};
    Move fast{-1, -1, colour};
    s.fastRandom = s.referenceRandom;
    int referenceValue =
        static_cast<int>(referenceNegamax(s.reference, depth, colour, &reference, kMinimumLevel));
    int fastValue = negamax(s.fast, depth, colour, &fast);
    EXPECT_EQ(referenceValue, fastValue) << where;
    EXPECT_EQ(reference.x, fast.x) << where;
    EXPECT_EQ(reference.y, fast.y) << where;
    EXPECT_EQ(s.referenceRandom.state, s.fastRandom.state) << where;
}

// Root value, move and generator state of both searches, from the same generator state; the
// move chosen by both thinks.
Move expectSearchesAgree(Searchers& s, Colour colour, const char* where) {
    Position before = s.position;
    expectRootsAgree(s, kRootDepth, colour, where);
    EXPECT_EQ(std::memcmp(&before, &s.position, sizeof s.position), 0) << where;

    Move referenceThink{0, 0, colour};
    Move fastThink{0, 0, colour};
    s.fastRandom = s.referenceRandom;
    bool referenceMoved = thinkReference(s.reference, referenceThink);
    bool fastMoved = think(s.fast, fastThink);
    EXPECT_EQ(referenceMoved, fastMoved) << where;
    EXPECT_EQ(referenceThink.x, fastThink.x) << where;
    EXPECT_EQ(referenceThink.y, fastThink.y) << where;
    EXPECT_EQ(s.referenceRandom.state, s.fastRandom.state) << where;
    if (!fastMoved) fastThink.x = -1;
    return fastThink;
}

// Up to `stones` random stones of alternating colours in the middle `spread` x `spread`
// square, on a cleared board; a stone that makes a five is taken back.
void layRandomBoard(Searchers& s, std::mt19937& rng, int stones, int spread) {
    clearPosition(s.position, &s.cache);
    for (int k = 0; k < stones; ++k) {
        int x = (20 - spread) / 2 + static_cast<int>(rng() % spread);
        int y = (20 - spread) / 2 + static_cast<int>(rng() % spread);
        if (s.position.cells[cellIndex(x, y)] != 0) continue;
        setCell(s.position, {x, y, k % 2 + 1});
        if (std::fabs(s.position.totalScore) > 5000) setCell(s.position, {x, y, 0});
    }
}

TEST(SearchDifferentialTest, VcfSolversAgreeOnRandomBoards) {
    auto s = makeSearchers();
    std::mt19937 rng(20261222);
    for (int board = 0; board < 800; ++board) {
        int stones = 4 + static_cast<int>(rng() % 120);
        int spread = board % 2 == 0 ? 20 : 10;  // whole boards and crowded centres
        layRandomBoard(*s, rng, stones, spread);
        std::string where = "board " + std::to_string(board);
        expectSolversAgree(*s, where.c_str());
    }
}

// Where a candidate's reply may make the VCF solver's answer needless, the fast search gives
// the solver a limit and, past it, searches the reply first. Each run below also forces either
// extreme: the reply first wherever it may be (no record to spare past the start-up list), and
// the solver always first.
struct SolverLimit {
    const char* name;
    int64_t records;
};

void PrintTo(const SolverLimit& limit, std::ostream* out) {
    *out << limit.name;
}

const SolverLimit kSolverLimits[] = {{"brainsLimit", kVcfRecordsBeforeReply},
                                     {"replyFirstWhereverAllowed", 0},
                                     {"solverAlwaysFirst", kNoRecordLimit}};

class SearchLimitTest : public ::testing::TestWithParam<SolverLimit> {
  protected:
    std::unique_ptr<Searchers> makeLimitedSearchers() {
        auto s = makeSearchers();
        s->fastHooks.vcfRecordsBeforeReply = GetParam().records;
        return s;
    }
};

TEST_P(SearchLimitTest, FastSearchMatchesReferenceOnTheQuickBenchPositions) {
    auto s = makeLimitedSearchers();
    for (const BenchPosition& entry : kBenchSuite) {
        std::string_view name = entry.name;
        if (name.starts_with("self-play")) continue;  // minutes for the reference search
        Colour colour = layBenchPosition(s->position, entry.moves, &s->cache);
        expectSearchesAgree(*s, colour, entry.name);
        expectSolversAgree(*s, entry.name);
    }
}

// Colour 1 has a five and colour 2 an open four, so the total stays below 5000 after colour 2
// completes its own five; colour 1's (9,5) then makes colour 2's line read from (9,5) as a broken
// four, its five is no longer counted, and that five test ends a node with a value far below
// the values seen before it. A cut-off at beta there once gave another move at depth 3.
TEST(SearchDifferentialTest, FastSearchMatchesReferenceWhenAStoneUndoesAFive) {
    auto s = makeSearchers();
    const Move stones[] = {{6, 8, 1},   {6, 10, 1},  {8, 10, 2}, {8, 12, 1},  {9, 8, 2},
                           {9, 9, 2},   {9, 10, 2},  {9, 11, 2}, {10, 9, 1},  {10, 10, 1},
                           {10, 11, 1}, {10, 12, 2}, {11, 9, 2}, {11, 10, 1}, {11, 11, 1},
                           {11, 12, 1}, {11, 13, 1}, {11, 14, 1}};
    for (const Move& stone : stones) setCell(s->position, stone);
    for (int depth = 1; depth <= kRootDepth; ++depth) {
        expectRootsAgree(*s, depth, 2, "depth " + std::to_string(depth));
    }
}

// Games in which a third of the moves are random cells near the centre, so that positions
// without any pattern (and the fallback draws they cause) keep coming back.
TEST_P(SearchLimitTest, FastSearchMatchesReferenceThroughSemiRandomGames) {
    auto s = makeLimitedSearchers();
    std::mt19937 rng(7);
    for (int game = 0; game < 20; ++game) {
        clearPosition(s->position, &s->cache);
        Colour colour = 1;
        for (int ply = 0; ply < 14; ++ply) {
            std::string where = "game " + std::to_string(game) + ", ply " + std::to_string(ply);
            Move play = expectSearchesAgree(*s, colour, where.c_str());
            if (play.x < 0 || ::testing::Test::HasFailure()) return;
            expectSolversAgree(*s, where.c_str());
            if (rng() % 3 == 0) {
                int x = 4 + static_cast<int>(rng() % 12);
                int y = 4 + static_cast<int>(rng() % 12);
                if (s->position.cells[cellIndex(x, y)] == 0) play = {x, y, colour};
            }
            setCell(s->position, play);
            if (std::fabs(s->position.totalScore) > 5000) break;
            colour = opponent(colour);
        }
    }
}

// Roots shallower than the brain's, on random boards: the solver's depths and the last plies
// then meet the root, where a candidate's value is never its reply's alone.
TEST(SearchDifferentialTest, FastSearchMatchesReferenceAtShallowerRoots) {
    auto s = makeSearchers();
    std::mt19937 rng(20270102);
    for (int board = 0; board < 200; ++board) {
        layRandomBoard(*s, rng, 4 + static_cast<int>(rng() % 60), 10);
        Colour colour = 1 + board % 2;
        for (int depth = 1; depth <= 3; ++depth) {
            expectRootsAgree(*s, depth, colour,
                             "board " + std::to_string(board) + ", depth " + std::to_string(depth));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, SearchLimitTest, ::testing::ValuesIn(kSolverLimits),
                         [](const ::testing::TestParamInfo<SolverLimit>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quintet
