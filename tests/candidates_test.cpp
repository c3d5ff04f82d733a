// Candidate selection, the reference and the fast form side by side: threat levels written
// straight into a cleared Position, and the list each form makes of them.
#include "search/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reference/reference_candidates.h"

namespace quintet {
namespace {

struct LevelEntry {
    int x, y, direction, level;
};

using Cells = std::vector<std::pair<int, int>>;

// Writes one direction level and keeps what the fast form reads in step, as setCell would: the
// cell level, the largest of the four, the cell's bit among those with a level and the count of
// cells at each level.
void writeLevel(Position& position, Colour colour, const LevelEntry& entry) {
    int cell = cellIndex(entry.x, entry.y);
    int8_t* levels = position.levels[colour][cell];
    levels[entry.direction] = static_cast<int8_t>(entry.level);
    int8_t best = 0;
    for (int d = 0; d < kDirectionCount; ++d) best = levels[d] > best ? levels[d] : best;
    int old = position.cellLevels[colour][cell];
    if (old != 0) --position.cellsAtLevel[colour][old];
    if (best != 0) ++position.cellsAtLevel[colour][best];
    position.cellLevels[colour][cell] = best;
    uint64_t bit = uint64_t{1} << (cell % 64);
    uint64_t& word = position.levelledCells[colour][cell / 64];
    word = best != 0 ? word | bit : word & ~bit;
}

using Collector = int (*)(const Position&, int, MoveList&, int);

struct Form {
    const char* name;
    Collector collect;
};

constexpr Form kForms[] = {{"reference", collectCandidatesReference}, {"fast", collectCandidates}};

// Runs both forms for `colour` and checks the list against `expected`, in order, and the visits
// without repeats against `expected` without its later copies. The other colour's slab holds
// level 9 everywhere, so reading the wrong slab cannot go unnoticed.
void expectCandidates(const std::vector<LevelEntry>& entries, Colour colour, int minimumLevel,
                      const Cells& expected, const std::string& label) {
    auto position = std::make_unique<Position>();
    clearPosition(*position);
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            writeLevel(*position, opponent(colour), {cell / kBoardSize, cell % kBoardSize, d, 9});
        }
    }
    for (const LevelEntry& entry : entries) writeLevel(*position, colour, entry);

    for (const Form& form : kForms) {
        auto list = std::make_unique<MoveList>();
        int count = form.collect(*position, colour, *list, minimumLevel);
        SCOPED_TRACE(label + ", " + form.name + ", colour " + std::to_string(colour));
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        for (int i = 0; i < count; ++i) {
            const Move& move = list->moves[i];
            EXPECT_EQ(move.x, expected[i].first) << "entry " << i;
            EXPECT_EQ(move.y, expected[i].second) << "entry " << i;
            EXPECT_EQ(move.colour, colour) << "entry " << i;
        }
    }

    Cells firstCopies;
    for (const auto& cell : expected) {
        if (std::find(firstCopies.begin(), firstCopies.end(), cell) == firstCopies.end())
            firstCopies.push_back(cell);
    }
    Cells visited;
    visitCandidates(*position, colour, minimumLevel, false, [&](int cell) {
        visited.emplace_back(cell / kBoardSize, cell % kBoardSize);
        return true;
    });
    EXPECT_EQ(visited, firstCopies) << label << ", visits without repeats, colour " << colour;
}

struct Case {
    const char* name;
    std::vector<LevelEntry> levels;  // all in direction 0 unless written otherwise
    int minimumLevel;
    Cells expected;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"no level at all", {}, 1, {}},
        // Scan order 3, 4, 3, 5, 4, 3: the first pass keeps 3, 4, 5 and the 4 after the 5 (the
        // running best is 5), drops the second 3 (below 4) and the last 3; the second pass then
        // appends the three level-3 cells, so the first of them stands twice.
        {"levels 3, 4, 3, 5, 4, 3",
         {{0, 5, 0, 3}, {1, 2, 0, 4}, {2, 0, 0, 3}, {3, 3, 0, 5}, {3, 7, 0, 4}, {5, 1, 0, 3}},
         1,
         {{0, 5}, {1, 2}, {3, 3}, {3, 7}, {0, 5}, {2, 0}, {5, 1}}},
        // The list restarts at the first 7 and again at the first 9; the 5 and the 8 stay below
        // the running best.
        {"levels 4, 7, 5, 7, 9, 8, 9",
         {{0, 0, 0, 4},
          {0, 19, 0, 7},
          {4, 4, 0, 5},
          {6, 1, 0, 7},
          {9, 9, 0, 9},
          {12, 3, 0, 8},
          {19, 0, 0, 9}},
         1,
         {{9, 9}, {19, 0}}},
        // Every lower cell before the 6 is dropped, and the 5 and 4 after it are not taken; the
        // level-3 cells come back through the second pass only.
        {"a level 6 after many lower cells",
         {{0, 1, 0, 4},
          {0, 2, 0, 5},
          {1, 0, 0, 3},
          {2, 8, 0, 5},
          {3, 3, 0, 4},
          {4, 4, 0, 5},
          {5, 5, 0, 4},
          {6, 6, 0, 3},
          {7, 7, 0, 5},
          {8, 0, 0, 6},
          {8, 1, 0, 5},
          {9, 0, 0, 4},
          {15, 15, 0, 6},
          {18, 2, 0, 3}},
         1,
         {{8, 0}, {15, 15}, {1, 0}, {6, 6}, {18, 2}}},
        // The cell level is the largest of the four: the first cell has a level in direction 3
        // alone, the second a 3 that its 5 in another direction hides from the second pass.
        {"the largest of the four directions",
         {{2, 2, 3, 4}, {7, 7, 0, 3}, {7, 7, 2, 5}},
         1,
         {{2, 2}, {7, 7}}},
        // Only the first pass obeys the minimum; the second takes level-3 cells whatever it is.
        {"a minimum level of 5",
         {{1, 1, 1, 3},
          {2, 2, 2, 4},
          {3, 3, 3, 5},
          {4, 4, 0, 4},
          {5, 5, 1, 6},
          {6, 6, 2, 6},
          {7, 7, 0, 5}},
         5,
         {{5, 5}, {6, 6}, {1, 1}}},
        {"a minimum level of 8", {{1, 1, 0, 7}, {2, 2, 0, 3}, {3, 3, 0, 7}}, 8, {{2, 2}}},
    };
    return table;
}

TEST(CandidatesTest, TableOfLevels) {
    for (const Case& c : cases()) {
        for (Colour colour = 1; colour <= 2; ++colour) {
            expectCandidates(c.levels, colour, c.minimumLevel, c.expected, c.name);
        }
    }
}

// A level on every cell: the list outgrows the 400 cells of the board without overrunning.
TEST(CandidatesTest, EveryCellWithALevel) {
    struct Uniform {
        int level;
        int copies;  // level-3 cells come once from each pass
    };
    for (Uniform uniform : {Uniform{3, 2}, Uniform{4, 1}, Uniform{9, 1}}) {
        std::vector<LevelEntry> entries;
        Cells scanOrder;
        for (int cell = 0; cell < kCellCount; ++cell) {
            int x = cell / kBoardSize;
            int y = cell % kBoardSize;
            entries.push_back({x, y, cell % kDirectionCount, uniform.level});
            scanOrder.emplace_back(x, y);
        }
        Cells expected;
        for (int copy = 0; copy < uniform.copies; ++copy) {
            expected.insert(expected.end(), scanOrder.begin(), scanOrder.end());
        }
        for (Colour colour = 1; colour <= 2; ++colour) {
            expectCandidates(entries, colour, 1, expected,
                             "every cell at level " + std::to_string(uniform.level));
        }
    }
}

// surelyCandidate, against the list itself: on random levels, with the true largest level and
// with every bound above it, each cell it names is in the list.
TEST(CandidatesTest, SurelyCandidateNamesOnlyCandidates) {
    std::mt19937 rng(7);
    for (int board = 0; board < 300; ++board) {
        auto position = std::make_unique<Position>();
        clearPosition(*position);
        int cells = 1 + static_cast<int>(rng() % 60);
        int topLevel = 1 + static_cast<int>(rng() % 9);
        for (int k = 0; k < cells; ++k) {
            int cell = static_cast<int>(rng() % kCellCount);
            int level = 1 + static_cast<int>(rng() % static_cast<unsigned>(topLevel));
            writeLevel(*position, 1,
                       {cell / kBoardSize, cell % kBoardSize,
                        static_cast<int>(rng() % kDirectionCount), level});
        }
        int minimumLevel = 1 + static_cast<int>(rng() % 4);
        auto list = std::make_unique<MoveList>();
        int count = collectCandidates(*position, 1, *list, minimumLevel);
        std::vector<bool> listed(kCellCount, false);
        for (int i = 0; i < count; ++i)
            listed[cellIndex(list->moves[i].x, list->moves[i].y)] = true;
        for (int bound = largestLevel(*position, 1); bound < kLevelCount; ++bound) {
            for (int cell = 0; cell < kCellCount; ++cell) {
                if (surelyCandidate(position->cellLevels[1][cell], bound, minimumLevel)) {
                    EXPECT_TRUE(listed[cell])
                        << "board " << board << ", bound " << bound << ", cell " << cell;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quintet
