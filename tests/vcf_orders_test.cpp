// The VCF solver against the reference solver on boards of closed threes, laid along rows or
// scattered, where both colours have many independent fours and the reference tries them in
// every order its list allows. Each board grows from the one before it by one closed three, up to
// the largest that the reference still solves in well under a second; the solver must give the same
// answer and first move on every one, for both attackers, and again from its memos.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "eval/position.h"
#include "reference/reference_vcf.h"
#include "search/vcf.h"

namespace quintet {
namespace {

// A shape laid from (x, y) along (dx, dy): 'x' a stone of `owner`, 'o' one of the other
// colour, '.' an empty cell.
struct Shape {
    int x, y, dx, dy, owner;
    const char* cells;
};

struct Family {
    const char* name;
    std::vector<Shape> shapes;  // the board with n shapes holds the first n
};

const Family kFamilies[] = {
    {"rows, colour 2 wins from eight threes on",
     {{0, 9, 1, 0, 1, "oxx.x."},
      {1, 19, 1, 0, 2, "ox.xx."},
      {12, 15, 1, 0, 2, "oxx.x."},
      {13, 19, 1, 0, 1, "oxxx.."},
      {6, 9, 1, 0, 2, "ox.xx."},
      {0, 5, 1, 0, 2, "oxx.x."},
      {12, 1, 1, 0, 1, "oxxx.."},
      {12, 17, 1, 0, 2, "oxx.x."},
      {12, 11, 1, 0, 2, "ox.xx."}}},
    // The reference's time grows about tenfold with each three here: 0.4 s for six.
    {"columns, no win",
     {{7, 13, 0, 1, 1, "oxx.x."},
      {1, 6, 0, 1, 1, "oxx.x."},
      {7, 1, 0, 1, 2, "oxx.x."},
      {13, 0, 0, 1, 1, "ox.xx."},
      {4, 1, 0, 1, 1, "..xxxo"},
      {16, 6, 0, 1, 1, "ox.xx."}}},
    {"rows, colour 2 wins with the ninth three",
     {{1, 17, 1, 0, 1, "ox.xx."},
      {0, 11, 1, 0, 2, "oxx.x."},
      {6, 19, 1, 0, 2, "oxx.x."},
      {7, 7, 1, 0, 2, "oxxx.."},
      {6, 3, 1, 0, 2, "..xxxo"},
      {7, 5, 1, 0, 1, "..xxxo"},
      {12, 9, 1, 0, 2, "oxx.x."},
      {12, 13, 1, 0, 2, "..xxxo"},
      {13, 7, 1, 0, 2, "oxxx.."}}},
    // Closed threes in every direction at random places: here the answers change as the
    // board grows.
    {"scattered, first",
     {{10, 7, 1, 0, 2, "oxx.x."},
      {5, 15, 1, -1, 2, "oxx.x."},
      {6, 8, 1, -1, 2, "ox.xx."},
      {7, 12, 1, 1, 2, "oxxx.."},
      {6, 6, 1, -1, 1, "oxx.x."},
      {17, 10, 0, 1, 2, "oxxx.."},
      {15, 12, 0, 1, 1, "oxxx.."},
      {5, 19, 1, -1, 1, "oxxx.."},
      {13, 1, 1, 0, 2, "..xxxo"},
      {2, 6, 1, -1, 2, "ox.xx."},
      {4, 14, 0, 1, 2, "ox.xx."},
      {0, 2, 0, 1, 1, "oxxx.."}}},
    {"scattered, second",
     {{11, 5, 1, 0, 1, "oxxx.."},
      {0, 11, 1, 1, 1, "..xxxo"},
      {7, 0, 0, 1, 1, "oxx.x."},
      {14, 11, 1, 1, 2, "..xxxo"},
      {10, 5, 1, -1, 1, "..xxxo"},
      {0, 6, 1, 0, 2, "ox.xx."},
      {8, 18, 1, 0, 1, "oxxx.."},
      {8, 7, 1, 0, 1, "oxx.x."},
      {1, 1, 1, 0, 2, "oxx.x."},
      {4, 10, 1, -1, 2, "..xxxo"},
      {1, 4, 1, 0, 2, "oxx.x."},
      {14, 9, 1, 0, 2, "oxx.x."}}},
    {"scattered, third",
     {{6, 14, 1, 1, 2, "..xxxo"},
      {8, 4, 1, 1, 1, "oxxx.."},
      {5, 13, 1, 0, 2, "ox.xx."},
      {0, 0, 0, 1, 2, "ox.xx."},
      {1, 9, 1, 0, 1, "ox.xx."},
      {1, 16, 1, 0, 1, "oxxx.."},
      {14, 11, 0, 1, 1, "oxxx.."},
      {6, 8, 1, 0, 1, "oxx.x."},
      {6, 3, 1, 0, 1, "..xxxo"},
      {3, 10, 1, 0, 2, "ox.xx."},
      {12, 14, 0, 1, 1, "..xxxo"},
      {15, 9, 0, 1, 1, "oxx.x."}}},
};

void layShapes(Position& position, const std::vector<Shape>& shapes, int count) {
    clearPosition(position);
    for (int i = 0; i < count; ++i) {
        const Shape& shape = shapes[i];
        for (int k = 0; shape.cells[k] != 0; ++k) {
            char c = shape.cells[k];
            if (c == '.') continue;
            Colour colour = c == 'x' ? shape.owner : opponent(shape.owner);
            setCell(position, {shape.x + k * shape.dx, shape.y + k * shape.dy, colour});
        }
    }
}

struct Solvers {
    Position position;
    ReferenceSearch reference;
    VcfSolver fast;
};

// The failed nodes' blocks link each other by the low 32 bits of their numbers, and a long
// sequence keeps the low 48 bits of its place in the ring: the solver must answer the same, with
// the same work, when those counters pass 2^32 and 2^48 in the middle of a search.
struct Start {
    const char* name;
    uint64_t blocksWritten;
    uint64_t ringEnd;
};

const Start kStarts[] = {
    {"fresh tables", 0, 0},
    {"counters about to pass 2^32 and 2^48", (uint64_t{1} << 32) - 40, (uint64_t{1} << 48) - 150},
};

TEST(VcfOrdersTest, GrowingBoardsOfClosedThreesGiveTheReferenceAnswers) {
    auto s = std::make_unique<Solvers>();  // several MiB of memos
    s->reference.position = &s->position;
    int answers[2] = {0, 0};
    int64_t records[std::size(kFamilies)];  // appended for each family from the first start
    for (const Start& start : kStarts) {
        bool ringPassed = false;
        for (size_t f = 0; f < std::size(kFamilies); ++f) {
            const Family& family = kFamilies[f];
            clearVcfSolver(s->fast);  // each family meets the solver fresh
            s->fast.failedWritten = start.blocksWritten;
            s->fast.ringEnd = start.ringEnd;
            for (int n = 1; n <= static_cast<int>(family.shapes.size()); ++n) {
                layShapes(s->position, family.shapes, n);
                for (Colour attacker = 1; attacker <= 2; ++attacker) {
                    std::string where = std::string(start.name) + ", " + family.name + ", " +
                                        std::to_string(n) + " threes, attacker " +
                                        std::to_string(attacker);
                    Move expected{-1, -1, 0};
                    bool won = findVcfReference(s->reference, attacker, &expected);
                    ++answers[won];
                    for (const char* call : {"first call", "from the memos"}) {
                        Position before = s->position;
                        Move move{-1, -1, 0};
                        ASSERT_EQ(findVcf(s->fast, s->position, attacker, &move), won)
                            << where << ", " << call;
                        EXPECT_EQ(move.x, expected.x) << where << ", " << call;
                        EXPECT_EQ(move.y, expected.y) << where << ", " << call;
                        EXPECT_EQ(std::memcmp(&before, &s->position, sizeof before), 0)
                            << where << ", " << call;
                    }
                }
            }
            if (&start == kStarts) records[f] = s->fast.counters.threatRecords;
            EXPECT_EQ(s->fast.counters.threatRecords, records[f])
                << start.name << ", " << family.name;
            // The fixture does what it says: the counters pass their start far enough.
            EXPECT_GT(s->fast.failedWritten, start.blocksWritten + 40)
                << start.name << ", " << family.name;
            ringPassed = ringPassed || s->fast.ringEnd > start.ringEnd + 150;
        }
        EXPECT_TRUE(ringPassed) << start.name;
    }
    EXPECT_GT(answers[0], 0) << "the table should hold both answers";
    EXPECT_GT(answers[1], 0) << "the table should hold both answers";
}

}  // namespace
}  // namespace quintet
