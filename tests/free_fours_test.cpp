// The free-fours proof: that every Threat record is a threat window (what makes its "no" the
// VCF solver's "no"), its answers on hand-built boards, and that it never says "no" where the
// reference solver finds a win.
#include "search/free_fours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "eval/lines.h"
#include "eval/position.h"
#include "reference/reference_vcf.h"
#include "support.h"

namespace quintet {
namespace {

// A board with each cell taken with the given chance in percent, colours at random.
void randomCells(int8_t* cells, uint64_t& state, int percent) {
    for (int cell = 0; cell < kCellCount; ++cell) {
        int8_t stone = 0;
        if (static_cast<int>(nextRandom(state) % 100) < percent) {
            stone = static_cast<int8_t>(1 + nextRandom(state) % 2);
        }
        cells[cell] = stone;
    }
}

// Each line of the board once, by the cell and direction that name it.
std::vector<LineGeometry> everyLine() {
    std::vector<LineGeometry> lines;
    bool seen[kLineCount] = {};
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            LineGeometry line = lineThrough(cell / kBoardSize, cell % kBoardSize, d);
            if (!seen[line.lineIndex]) lines.push_back(line);
            seen[line.lineIndex] = true;
        }
    }
    return lines;
}

TEST(FreeFoursTest, EveryThreatRecordIsAWindowOfThreeStonesAndItsTwoSquares) {
    uint64_t state = 20261224;
    std::vector<LineGeometry> lines = everyLine();
    int8_t cells[kCellCount];
    int records = 0;
    for (int board = 0; board < 3000; ++board) {
        randomCells(cells, state, 20 + board % 70);
        for (const LineGeometry& line : lines) {
            int8_t along[kBoardSize];
            for (int i = 0; i < line.count; ++i) {
                along[i] = cells[cellIndex(line.x0 + i * line.dx, line.y0 + i * line.dy)];
            }
            auto positionOf = [&](int cell) {
                int x = cell / kBoardSize, y = cell % kBoardSize;
                return line.dx != 0 ? (x - line.x0) / line.dx : y - line.y0;
            };
            walkLineThreats(cells, line.x0, line.y0, line.dx, line.dy, line.count,
                            [&](int first, int second, Colour owner) {
                                ++records;
                                int f = positionOf(first), s = positionOf(second);
                                ASSERT_LT(f, s);
                                ASSERT_LE(s - f, 4);
                                ASSERT_EQ(along[f], 0);
                                ASSERT_EQ(along[s], 0);
                                bool window = false;
                                for (int start = s - 4; start <= f; ++start) {
                                    if (start < 0 || start + 4 >= line.count) continue;
                                    bool stones = true;
                                    for (int i = start; i < start + 5; ++i) {
                                        if (i != f && i != s && along[i] != owner) stones = false;
                                    }
                                    window |= stones;
                                }
                                ASSERT_TRUE(window) << "line " << line.lineIndex << ", squares "
                                                    << f << " and " << s;
                            });
        }
    }
    EXPECT_GT(records, 100000);
}

struct Case {
    const char* name;
    std::vector<std::string> picture;
    bool mayWin;  // for colour 1, X
};

const Case kCases[] = {
    {"empty board", {}, false},
    {"a closed three", {"", "OXXX.."}, false},
    {"an open three", {"", ".XXX.."}, true},
    {"a broken three, open at both ends", {"", ".X.XX."}, true},
    {"a four on the board", {"", "OXXXX."}, true},
    {"two closed threes far apart", {"", "OXXX..", "", "", "", "", "", "", "..XXXO"}, false},
    {"a closed three whose four makes a second four",
     {"", "", "", "", "", "OXXX..", "....X", "....X", "....X"},
     true},
    {"a closed three whose four makes a second four, that one blocked at both ends",
     {"", "", "", "", "....O", "OXXX..", "....X", "....X", "....X", "....O"},
     false},
    {"a closed three whose four makes an open three",
     {"", "", "", "", "", "OXXX..", "....X", "....X"},
     true},
    // Six closed threes in columns, where the reference solver tries the fours in every order
    // it may and takes 0.4 s to find no win.
    {"six closed threes in columns",
     {".............O", ".......X.....X", ".......O", "....X..O.....X", "....X........X",
      "....X..O", ".O..O...........O", ".X..............X", ".X", "................X",
      ".X..............X", "", "", ".......O", ".......X", ".......X", "", ".......X"},
     false},
};

bool mayWin(FreeFours& proof, int8_t* cells, Colour attacker, ThreatList& list) {
    SearchCounters counters;
    collectStartUpThreats(cells, list, counters);
    return freeFoursMayWin(proof, cells, attacker, list.threats, list.count);
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class FreeFoursCaseTest : public testing::TestWithParam<Case> {};

TEST_P(FreeFoursCaseTest, AnswersForColourOne) {
    const Case& c = GetParam();
    auto proof = std::make_unique<FreeFours>();
    clearFreeFours(*proof);
    auto list = std::make_unique<ThreatList>();
    int8_t cells[kCellCount] = {};
    for (const Move& stone : fromPicture(c.picture)) {
        cells[cellIndex(stone.x, stone.y)] = static_cast<int8_t>(stone.colour);
    }
    int8_t before[kCellCount];
    std::copy(cells, cells + kCellCount, before);
    EXPECT_EQ(mayWin(*proof, cells, 1, *list), c.mayWin);
    EXPECT_TRUE(std::equal(cells, cells + kCellCount, before));
    // The same board with the colours swapped, for colour 2.
    for (int8_t& cell : cells) cell = static_cast<int8_t>(cell == 0 ? 0 : 3 - cell);
    EXPECT_EQ(mayWin(*proof, cells, 2, *list), c.mayWin);
}

INSTANTIATE_TEST_SUITE_P(Boards, FreeFoursCaseTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return testNameOf(info.param.name); });

// Games of random moves near the stones, every position for both colours: where the proof
// says "no", the reference solver must find no win. Positions with more attacker records than
// the reference can search quickly are passed.
TEST(FreeFoursTest, NeverRefusesAWinOfTheReferenceSolver) {
    auto position = std::make_unique<Position>();
    auto proof = std::make_unique<FreeFours>();
    clearFreeFours(*proof);
    ReferenceSearch reference;
    reference.position = position.get();
    auto list = std::make_unique<ThreatList>();
    uint64_t state = 14;
    int refused = 0, refusedWithThreats = 0, wins = 0;
    for (int game = 0; game < 300; ++game) {
        clearPosition(*position);
        setCell(*position, {10, 10, 1});
        for (int ply = 1; ply < 80; ++ply) {
            Colour colour = 1 + ply % 2;
            int cell = randomNearCell(position->cells, ply, state);
            if (cell < 0) break;
            setCell(*position, {cell / kBoardSize, cell % kBoardSize, colour});
            for (Colour attacker = 1; attacker <= 2; ++attacker) {
                SearchCounters counters;
                collectStartUpThreats(position->cells, *list, counters);
                int records = 0;
                for (int t = 0; t < list->count; ++t) records += list->threats[t].owner == attacker;
                if (records > 24) continue;
                bool mayWin =
                    freeFoursMayWin(*proof, position->cells, attacker, list->threats, list->count);
                bool won = findVcfReference(reference, attacker, nullptr);
                wins += won;
                if (!mayWin) {
                    ASSERT_FALSE(won)
                        << "game " << game << ", ply " << ply << ", attacker " << attacker;
                    ++refused;
                    refusedWithThreats += records > 0;
                }
            }
            if (std::abs(position->totalScore) > 5000) break;
        }
    }
    // The check is not idle: the proof says "no" on many boards where the attacker has
    // Threats, and the reference wins on many others.
    EXPECT_GT(refusedWithThreats, 1000);
    EXPECT_GT(wins, 1000);
    EXPECT_GT(refused, refusedWithThreats);
}

}  // namespace
}  // namespace quintet
