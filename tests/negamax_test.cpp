// The move choice of both searches, the brain's and the reference: the VCF answer, the five
// test, the win shortcut, ties, a root where every move loses, full boards, and a Position left
// exactly as it was found. The reference's inner nodes, which the brain's search does not show,
// are checked for where they ask the solver.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "reference/reference_candidates.h"
#include "reference/reference_search.h"
#include "reference/reference_vcf.h"
#include "search/search.h"
#include "search/vcf.h"
#include "searchers.h"
#include "support.h"

namespace quintet {
namespace {

// Colour 1 holds (3,5)-(3,7) and (12,5)-(12,7), two open threes in columns 3 and 12.
const Stones kTwoOpenThrees = {{3, 5, 1}, {3, 6, 1}, {3, 7, 1}, {12, 5, 1}, {12, 6, 1}, {12, 7, 1}};

// Colour 1 wins by a double four at (9,10): it makes (5,10)-(9,10) with a gap at (8,10) and
// (9,10)-(9,13), and no single answer covers both.
const Stones kDoubleFour = {{4, 10, 2}, {5, 10, 1}, {6, 10, 1}, {7, 10, 1},
                            {9, 11, 1}, {9, 12, 1}, {9, 13, 1}, {9, 14, 2}};

// Colour 2 has the four (5,5)-(8,5), closed at (4,5), and colour 1 the closed three
// (12,10)-(12,12): colour 1 can block at (9,5) or make a four on column 12, after which colour 2
// completes its five in the search.
const Stones kFourAgainstClosedThree = {{4, 5, 1},   {5, 5, 2},   {6, 5, 2},   {7, 5, 2}, {8, 5, 2},
                                        {12, 10, 1}, {12, 11, 1}, {12, 12, 1}, {12, 9, 2}};

// Colour 2 has two open threes far apart; colour 1 has only a two.
const Stones kTwoVcfThreats = {{3, 5, 2},   {3, 6, 2},   {3, 7, 2}, {14, 12, 2},
                               {14, 13, 2}, {14, 14, 2}, {9, 9, 1}, {10, 10, 1}};

enum class Searcher { Brain, Reference };

void PrintTo(Searcher searcher, std::ostream* out) {
    *out << (searcher == Searcher::Brain ? "Brain" : "Reference");
}

// Each test runs on the searcher of its parameter; the reference also works out the values of
// single root moves that a test relies on, the same facts for both searchers.
class NegamaxTest : public ::testing::TestWithParam<Searcher> {
  protected:
    void place(const Stones& stones) {
        clearPosition(position(), &s->cache);
        for (const Move& stone : stones) setCell(position(), stone);
    }

    Position& position() { return s->position; }
    bool brain() const { return GetParam() == Searcher::Brain; }

    bool thinkMove(Move& move) {
        return brain() ? think(s->fast, move) : thinkReference(s->reference, move);
    }

    // The root value at this depth, with the root's move in `best`.
    int rootValue(int depth, Colour colour, Move& best) {
        if (brain()) return negamax(s->fast, depth, colour, &best);
        return static_cast<int>(
            referenceNegamax(s->reference, depth, colour, &best, kMinimumLevel));
    }

    bool solverWins(Colour colour, Move* move) {
        return brain() ? findVcf(s->fast.vcf, position(), colour, move)
                       : findVcfReference(s->reference, colour, move);
    }

    int64_t nodes() const {
        return brain() ? s->fast.counters.negamaxNodes : s->reference.counters.negamaxNodes;
    }

    int64_t solverCalls() const {
        return brain() ? s->fast.vcf.counters.vcfCalls : s->reference.counters.vcfCalls;
    }

    // The value of a root move, as the root computes it when the opponent has no VCF.
    int childValue(const Move& move, int depth) {
        setCell(position(), move);
        int value = static_cast<int>(
            -referenceNegamax(s->reference, depth - 1, opponent(move.colour), nullptr, 1));
        setCell(position(), {move.x, move.y, 0});
        return value;
    }

    std::unique_ptr<Searchers> s = makeSearchers();
};

// No stone, no candidate: the fallback's first draws of a fresh generator, 41 and 18467, give
// (8 + 41 % 5, 8 + 18467 % 5).
TEST_P(NegamaxTest, EmptyBoardAnswersTheFirstFallbackCell) {
    Move move{0, 0, 1};
    ASSERT_TRUE(thinkMove(move));
    EXPECT_EQ(move.x, 9);
    EXPECT_EQ(move.y, 10);
    EXPECT_EQ(move.colour, 1);
}

TEST_P(NegamaxTest, VcfWinIsAnsweredWithoutSearch) {
    struct Case {
        const char* name;
        Stones stones;
        Colour colour;
    };
    const Case cases[] = {
        {"double four", kDoubleFour, 1},
        {"double four of colour 2", swapColours(kDoubleFour), 2},
        {"open three", {{10, 7, 1}, {10, 8, 1}, {10, 9, 1}, {4, 4, 2}}, 1},
        {"two open threes", kTwoOpenThrees, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.stones);
        Move solver{-1, -1, c.colour};
        ASSERT_TRUE(solverWins(c.colour, &solver));

        int64_t before = nodes();
        Move move{0, 0, c.colour};
        ASSERT_TRUE(thinkMove(move));
        EXPECT_EQ(nodes(), before);
        EXPECT_EQ(move.x, solver.x);
        EXPECT_EQ(move.y, solver.y);
        EXPECT_EQ(move.colour, c.colour);
    }
}

// The five test reads the board's total, so a five already on the board ends the node at its
// first candidate just as a move that makes one does; either way no deeper node is visited.
TEST_P(NegamaxTest, FiveEndsTheNodeWithTheMoversTotal) {
    struct Case {
        const char* name;
        Stones stones;
        Colour colour;
        Move expected;
    };
    const Case cases[] = {
        {"colour 2 completes its four",
         {{3, 2, 1}, {3, 3, 2}, {3, 4, 2}, {3, 5, 2}, {3, 6, 2}, {10, 10, 1}, {10, 11, 1}},
         2,
         {3, 7, 2}},
        {"colour 1 completes its four",
         {{3, 2, 2}, {3, 3, 1}, {3, 4, 1}, {3, 5, 1}, {3, 6, 1}, {10, 10, 2}, {10, 11, 2}},
         1,
         {3, 7, 1}},
        // Colour 2's candidates come from its two on column 12; (12,11) is the first.
        {"colour 1's five is on the board",
         {{5, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}, {5, 9, 1}, {12, 12, 2}, {12, 13, 2}},
         2,
         {12, 11, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.stones);
        setCell(position(), c.expected);
        float total = position().totalScore;
        setCell(position(), {c.expected.x, c.expected.y, 0});
        int expectedValue = static_cast<int>(c.colour == 1 ? total : -total);

        int64_t before = nodes();
        Move best{-1, -1, 0};
        int value = rootValue(3, c.colour, best);
        EXPECT_EQ(nodes() - before, 1);
        EXPECT_EQ(value, expectedValue);
        EXPECT_EQ(best.x, c.expected.x);
        EXPECT_EQ(best.y, c.expected.y);
        EXPECT_EQ(best.colour, c.colour);
    }
}

// Colour 1's candidates are the eight level-7 cells of its open threes, column 3 first:
// (3,3), (3,4), (3,8), (3,9), (12,3), (12,4), (12,8), (12,9). At depth 3, (3,3) makes only a
// broken four that colour 2 blocks, while (3,4) makes an open four and wins. Colour 2's stones
// at (2,3) and (2,8) flank column 3's ends, so its forced block there joins them into a two and
// (3,4) wins with 10007; (12,4) wins with 10009, but the node stops at the first win.
TEST_P(NegamaxTest, WinShortcutTakesTheFirstWinningCandidate) {
    Stones stones = kTwoOpenThrees;
    stones.push_back({2, 3, 2});
    stones.push_back({2, 8, 2});
    place(stones);
    ASSERT_LE(childValue({3, 3, 1}, 3), 5000);
    ASSERT_EQ(childValue({3, 4, 1}, 3), 10007);
    ASSERT_EQ(childValue({12, 4, 1}, 3), 10009);

    Move best{-1, -1, 0};
    EXPECT_EQ(rootValue(3, 1, best), 10007);
    EXPECT_EQ(best.x, 3);
    EXPECT_EQ(best.y, 4);
    EXPECT_EQ(best.colour, 1);
}

// The two open threes are alike, so (3,4), (3,8), (12,4) and (12,8), the four cells that make an
// open four, share the best value at depths 1 and 2 (no win is in reach yet); (3,4) comes first.
TEST_P(NegamaxTest, EqualValuesKeepTheEarlierCandidate) {
    place(kTwoOpenThrees);
    struct Case {
        int depth;
        int value;
    };
    for (Case c : {Case{1, 1009}, Case{2, 21}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        for (Move tied : {Move{3, 8, 1}, Move{12, 4, 1}, Move{12, 8, 1}}) {
            ASSERT_EQ(childValue(tied, c.depth), c.value);
        }
        Move best{-1, -1, 0};
        EXPECT_EQ(rootValue(c.depth, 1, best), c.value);
        EXPECT_EQ(best.x, 3);
        EXPECT_EQ(best.y, 4);
    }
}

// Whichever of colour 2's open threes colour 1 blocks, the other one still wins by fours, so
// every root move is worth -10000 and the first of them stands.
TEST_P(NegamaxTest, RootWhereEveryMoveLosesAnswersItsFirstCandidate) {
    place(kTwoVcfThreats);
    auto list = std::make_unique<MoveList>();
    int count = collectCandidatesReference(position(), 1, *list, kMinimumLevel);
    ASSERT_GE(count, 2);
    ASSERT_FALSE(findVcfReference(s->reference, 1, nullptr));
    for (int i = 0; i < count; ++i) {
        const Move& candidate = list->moves[i];
        setCell(position(), candidate);
        ASSERT_TRUE(findVcfReference(s->reference, 2, nullptr))
            << candidate.x << "," << candidate.y;
        setCell(position(), {candidate.x, candidate.y, 0});
    }

    Move best{-1, -1, 0};
    EXPECT_EQ(rootValue(kRootDepth, 1, best), kVcfLossValue);
    Move move{0, 0, 1};
    ASSERT_TRUE(thinkMove(move));
    for (const Move& chosen : {best, move}) {
        EXPECT_EQ(chosen.x, list->moves[0].x);
        EXPECT_EQ(chosen.y, list->moves[0].y);
        EXPECT_EQ(chosen.colour, 1);
    }
}

// Colour 2 to move can block only one of colour 1's open threes, so the solver is asked once per
// candidate wherever it is asked at all: at a root of any depth, and in the reference also at
// depth 5 without a root, but at no node below depth 5.
TEST_P(NegamaxTest, OpponentVcfIsAskedOncePerCandidateAtTheRoot) {
    place(kTwoOpenThrees);
    auto list = std::make_unique<MoveList>();
    ASSERT_EQ(collectCandidatesReference(position(), 2, *list, kMinimumLevel), 4);
    Move best{-1, -1, 0};
    int64_t calls = solverCalls();
    EXPECT_EQ(rootValue(1, 2, best), kVcfLossValue);
    EXPECT_EQ(solverCalls() - calls, 4);
}

TEST(ReferenceNegamax, OpponentVcfIsAskedFromDepthFiveBelowTheRoot) {
    auto s = makeSearchers();
    for (const Move& stone : kTwoOpenThrees) setCell(s->position, stone);
    struct Case {
        int depth;
        int calls;
    };
    for (Case c : {Case{4, 0}, Case{5, 4}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        int64_t calls = s->reference.counters.vcfCalls;
        float value = referenceNegamax(s->reference, c.depth, 2, nullptr, kMinimumLevel);
        EXPECT_EQ(s->reference.counters.vcfCalls - calls, c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(value, static_cast<float>(kVcfLossValue));
        }
    }
}

// The last empty cell is the answer wherever it is: inside the fallback's squares, in row 0
// that they never reach, or on a board of fives where the five test ends the root. A full
// board has no answer and leaves the move as it was.
TEST_P(NegamaxTest, LastEmptyCellIsTheAnswerAndAFullBoardHasNone) {
    Stones fives;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cell != cellIndex(10, 10)) fives.push_back({cell / kBoardSize, cell % kBoardSize, 1});
    }
    struct Case {
        const char* name;
        Stones stones;
        Colour colour;
        bool answered;
        int x, y;
    };
    const Case cases[] = {
        {"centre", fullBoard(10, 10), 1, true, 10, 10},
        {"corner of row 0", fullBoard(0, 0), 2, true, 0, 0},
        {"far corner", fullBoard(19, 19), 1, true, 19, 19},
        {"a board of fives", fives, 2, true, 10, 10},
        {"a full board", fullBoard(-1, -1), 2, false, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.stones);
        Move move{7, 8, c.colour};
        EXPECT_EQ(thinkMove(move), c.answered);
        EXPECT_EQ(move.x, c.x);
        EXPECT_EQ(move.y, c.y);
        EXPECT_EQ(move.colour, c.colour);
    }
}

// Every byte of the Position, evaluation and keys included, survives a think: the search's
// trial stones, the fives among them, and the solver's stones are all taken back.
TEST_P(NegamaxTest, ThinkLeavesThePositionAsItWas) {
    struct Case {
        const char* name;
        Stones stones;
        Colour colour;
    };
    const Case cases[] = {
        {"empty board", {}, 1},
        {"a VCF win", kDoubleFour, 1},
        {"fives on trial below the root", kFourAgainstClosedThree, 1},
        {"a five at the root", {{3, 2, 1}, {3, 3, 2}, {3, 4, 2}, {3, 5, 2}, {3, 6, 2}}, 2},
        {"a five on the board", {{5, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}, {5, 9, 1}}, 2},
        {"every move loses", kTwoVcfThreats, 1},
        {"an opening", {{9, 9, 2}, {10, 10, 1}, {9, 10, 2}, {9, 11, 1}, {10, 9, 2}, {8, 9, 1}}, 2},
        {"one empty cell", fullBoard(10, 10), 1},
    };
    auto before = std::make_unique<Position>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.stones);
        std::memcpy(before.get(), &position(), sizeof(Position));
        Move move{0, 0, c.colour};
        ASSERT_TRUE(thinkMove(move));
        EXPECT_EQ(std::memcmp(before.get(), &position(), sizeof(Position)), 0);
        EXPECT_EQ(position().cells[cellIndex(move.x, move.y)], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Searches, NegamaxTest,
                         ::testing::Values(Searcher::Brain, Searcher::Reference),
                         [](const ::testing::TestParamInfo<Searcher>& info) {
                             return info.param == Searcher::Brain ? "Brain" : "Reference";
                         });

}  // namespace
}  // namespace quintet
