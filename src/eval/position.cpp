// The incremental evaluation: setCell stores a colour and rescans the four lines through it.
#include "eval/position.h"

#include <cstring>

#include "eval/window_table.h"

namespace quintet {
namespace {

struct ZobristKeys {
    uint64_t hash[3][kCellCount];
    uint64_t check[3][kCellCount];
};

constexpr uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Fixed seeds, so that the keys are the same in every run.
constexpr ZobristKeys makeZobristKeys() {
    ZobristKeys keys{};
    uint64_t hashState = 0x51A7E0F1u;
    uint64_t checkState = 0xC0FFEE1234567ull;
    for (int colour = 1; colour <= 2; ++colour) {
        for (int cell = 0; cell < kCellCount; ++cell) {
            keys.hash[colour][cell] = splitMix64(hashState);
            keys.check[colour][cell] = splitMix64(checkState);
        }
    }
    return keys;
}

constexpr ZobristKeys kZobrist = makeZobristKeys();

void refreshCellLevels(Position& position, int cell) {
    for (int colour = 1; colour <= 2; ++colour) {
        const int8_t* level = position.levels[colour][cell];
        int8_t best = level[0];
        for (int d = 1; d < kDirectionCount; ++d) best = level[d] > best ? level[d] : best;
        position.cellLevels[colour][cell] = best;
        uint64_t bit = uint64_t{1} << (cell & 63);
        uint64_t& word = position.levelledCells[colour][cell >> 6];
        word = best != 0 ? word | bit : word & ~bit;
    }
}

void raise(int8_t& level, int8_t mark) {
    if (mark > level) level = mark;
}

}  // namespace

uint64_t cellHashKey(int colour, int cell) {
    return kZobrist.hash[colour][cell];
}
uint64_t cellCheckKey(int colour, int cell) {
    return kZobrist.check[colour][cell];
}

LineGeometry lineThrough(int x, int y, int direction) {
    switch (direction) {
        case 0:
            return {x, 0, 0, 1, kBoardSize, x};
        case 1:
            return {0, y, 1, 0, kBoardSize, 20 + y};
        case 2:
            if (x > y) return {x - y, 0, 1, 1, kBoardSize - (x - y), 40 + (x - y)};
            return {0, y - x, 1, 1, kBoardSize - (y - x), 60 + (y - x)};
        default: {
            int s = x + y;
            if (s < kBoardSize) return {s, 0, -1, 1, s + 1, 80 + s};
            return {kBoardSize - 1, s - (kBoardSize - 1), -1, 1, 39 - s, 80 + s};
        }
    }
}

void clearPosition(Position& position) {
    std::memset(&position, 0, sizeof position);
}

void setCell(Position& position, const Move& move) {
    int cell = cellIndex(move.x, move.y);
    int old = position.cells[cell];
    position.hash ^= kZobrist.hash[old][cell] ^ kZobrist.hash[move.colour][cell];
    position.check ^= kZobrist.check[old][cell] ^ kZobrist.check[move.colour][cell];
    position.cells[cell] = static_cast<int8_t>(move.colour);
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        LineGeometry line = lineThrough(move.x, move.y, direction);
        evaluateLine(position, line.x0, line.y0, line.dx, line.dy, line.count, line.lineIndex,
                     direction);
    }
}

void evaluateLine(Position& position, int x0, int y0, int dx, int dy, int count, int lineIndex,
                  int direction) {
    position.totalScore -= position.lineScores[lineIndex];

    int8_t codes[kBoardSize];   // a line has at most 20 cells
    int lineCells[kBoardSize];  // the cell index of each position of the line
    int8_t oldLevels[2][kBoardSize];
    for (int i = 0; i < count; ++i) {
        int cell = cellIndex(x0 + i * dx, y0 + i * dy);
        lineCells[i] = cell;
        codes[i] = position.cells[cell];
        oldLevels[0][i] = position.levels[1][cell][direction];
        oldLevels[1][i] = position.levels[2][cell][direction];
        position.levels[1][cell][direction] = 0;
        position.levels[2][cell][direction] = 0;
    }

    int sum = 0;
    bool marking = false;
    scanLine(codes, count, [&](int pos, const Pattern& pattern, int id) {
        int owner = id > 0 ? 1 : 2;
        int opponent = 3 - owner;
        for (int j = 0; j < pattern.length; ++j) {
            int cell = lineCells[pos + j];
            raise(position.levels[owner][cell][direction], pattern.attackMarks[j]);
            raise(position.levels[opponent][cell][direction], pattern.defendMarks[j]);
        }
        sum += id > 0 ? pattern.score : -pattern.score;
        marking = marking || (id != 1 && id != -1);
    });

    position.lineScores[lineIndex] = static_cast<float>(sum);
    position.totalScore += static_cast<float>(sum);
    position.markingLines[direction] += (marking ? 1 : 0) - position.lineMarks[lineIndex];
    position.lineMarks[lineIndex] = marking ? 1 : 0;
    // Most cells keep their levels; only the others need their cell levels recomputed.
    for (int i = 0; i < count; ++i) {
        int cell = lineCells[i];
        if (position.levels[1][cell][direction] != oldLevels[0][i] ||
            position.levels[2][cell][direction] != oldLevels[1][i]) {
            refreshCellLevels(position, cell);
        }
    }
}

}  // namespace quintet

namespace quintet {
namespace {

// The score of a line's codes: the scan of evaluateLine without its marks.
int scoreOfCodes(const int8_t* codes, int count) {
    int sum = 0;
    scanLine(codes, count, [&](int, const Pattern& pattern, int id) {
        sum += id > 0 ? pattern.score : -pattern.score;
    });
    return sum;
}

}  // namespace

int totalAfterStone(const Position& position, int x, int y, int colour) {
    int total = static_cast<int>(position.totalScore);
    int target = cellIndex(x, y);
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        LineGeometry line = lineThrough(x, y, direction);
        int8_t codes[kBoardSize];  // a line has at most 20 cells
        for (int i = 0; i < line.count; ++i) {
            int cell = cellIndex(line.x0 + i * line.dx, line.y0 + i * line.dy);
            codes[i] = cell == target ? static_cast<int8_t>(colour) : position.cells[cell];
        }
        total +=
            scoreOfCodes(codes, line.count) - static_cast<int>(position.lineScores[line.lineIndex]);
    }
    return total;
}

}  // namespace quintet
