// An independent judge of wins by continuous fours, for the tests: a board that counts each
// colour's stones in every run of five cells, the play-out of a win four by four, and a plain
// exhaustive search over every cell that makes a four, with a memo of its own. It shares
// nothing with the brain's solver but the board's geometry: no pattern, no Threat record, no
// list order. Five or more stones in a row win.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "eval/board.h"

namespace quintet {

// Every run of five cells of a column, a row or a diagonal: 2 x 20 x 16 straight, 2 x 16 x 16
// diagonal. A cell lies in at most five runs of each direction.
constexpr int kRunCount =
    2 * kBoardSize * (kBoardSize - 4) + 2 * (kBoardSize - 4) * (kBoardSize - 4);
constexpr int kMostRunsOfCell = 5 * kDirectionCount;

struct RunTable {
    int16_t cells[kRunCount][5];
    int16_t runsOf[kCellCount][kMostRunsOfCell];
    int8_t runCount[kCellCount];
};

constexpr RunTable makeRunTable() {
    RunTable table{};
    constexpr int kSteps[kDirectionCount][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    int run = 0;
    for (const auto& step : kSteps) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                int endX = x + 4 * step[0], endY = y + 4 * step[1];
                if (endX < 0 || endX >= kBoardSize || endY >= kBoardSize) continue;
                for (int i = 0; i < 5; ++i) {
                    int cell = cellIndex(x + i * step[0], y + i * step[1]);
                    table.cells[run][i] = static_cast<int16_t>(cell);
                    table.runsOf[cell][table.runCount[cell]++] = static_cast<int16_t>(run);
                }
                ++run;
            }
        }
    }
    return table;
}

inline constexpr RunTable kRuns = makeRunTable();
static_assert(kRuns.cells[kRunCount - 1][4] != 0, "every run of five is listed");

// The cells, and per run the stones of each colour in it (index 0 unused), kept as stones are
// laid and lifted; two keys of the cells for the memo, from seeds of its own.
struct FourBoard {
    int8_t cells[kCellCount];
    int8_t stones[kRunCount][3];
    uint64_t key[2];
};

struct FourKeys {
    uint64_t key[2][3][kCellCount];
};

constexpr FourKeys makeFourKeys() {
    FourKeys keys{};
    uint64_t state = 0x6A09E667F3BCC908ull;
    for (auto& table : keys.key) {
        for (Colour colour = 1; colour <= 2; ++colour) {
            for (uint64_t& key : table[colour]) {
                // A step of a xorshift generator: nothing of the brain's hashing.
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                key = state;
            }
        }
    }
    return keys;
}

inline constexpr FourKeys kFourKeys = makeFourKeys();

inline void layStone(FourBoard& board, int cell, Colour colour) {
    board.cells[cell] = static_cast<int8_t>(colour);
    for (int i = 0; i < kRuns.runCount[cell]; ++i) ++board.stones[kRuns.runsOf[cell][i]][colour];
    board.key[0] ^= kFourKeys.key[0][colour][cell];
    board.key[1] ^= kFourKeys.key[1][colour][cell];
}

inline void liftStone(FourBoard& board, int cell) {
    Colour colour = board.cells[cell];
    board.cells[cell] = 0;
    for (int i = 0; i < kRuns.runCount[cell]; ++i) --board.stones[kRuns.runsOf[cell][i]][colour];
    board.key[0] ^= kFourKeys.key[0][colour][cell];
    board.key[1] ^= kFourKeys.key[1][colour][cell];
}

// A board with the cells of `cells` (cell (x, y) at x * 20 + y, 0 empty, 1 or 2).
inline void setUpFourBoard(FourBoard& board, const int8_t* cells) {
    board = FourBoard{};
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cells[cell] != 0) layStone(board, cell, cells[cell]);
    }
}

inline bool holdsFive(const FourBoard& board, Colour colour) {
    for (int run = 0; run < kRunCount; ++run) {
        if (board.stones[run][colour] == 5) return true;
    }
    return false;
}

// The empty cells where a stone of `colour` completes five, among the runs through `through`
// (every run when it is -1): the first two are written, each once; the count is exact up to
// two, which is all that tells a four from a double four.
inline int fiveCells(const FourBoard& board, Colour colour, int through, int found[2]) {
    int count = 0;
    auto look = [&](int run) {
        if (board.stones[run][colour] != 4 || board.stones[run][3 - colour] != 0) return;
        for (int cell : kRuns.cells[run]) {
            if (board.cells[cell] != 0) continue;
            bool seen = false;
            for (int k = 0; k < count && k < 2; ++k) seen = seen || found[k] == cell;
            if (seen) return;
            if (count < 2) found[count] = cell;
            ++count;
        }
    };
    if (through < 0) {
        for (int run = 0; run < kRunCount; ++run) look(run);
    } else {
        for (int i = 0; i < kRuns.runCount[through]; ++i) look(kRuns.runsOf[through][i]);
    }
    return count;
}

// A forced win played out four by four: whether it ended in five, the fours it took, and the
// first fault met otherwise; `defenderFive` when the fault is a five of the defender that the
// line does not stop (a four of its own that its reply made, or one that was on the board).
struct PlayedLine {
    bool five;
    int fours;
    std::string fault;
    bool defenderFive;
};

// Plays a win by continuous fours out on `board`: nextMove(move) names each stone of the
// attacker (false for none), which must be an empty cell that completes five or makes a four
// and, where the defender could complete five, stops it; the defender then takes the one cell
// that stops five (after a double four, one of the two). From the second turn on, a five that
// the attacker can complete is completed without asking. played(move) is told every stone
// laid, so that the caller's board follows.
template <typename NextMove, typename Played>
PlayedLine playOutFours(FourBoard& board, Colour attacker, NextMove&& nextMove, Played&& played) {
    const Colour defender = 3 - attacker;
    PlayedLine line{false, 0, "", false};
    auto lay = [&](int cell, Colour colour) {
        layStone(board, cell, colour);
        played(Move{cell / kBoardSize, cell % kBoardSize, colour});
    };
    if (holdsFive(board, attacker) || holdsFive(board, defender)) {
        line.fault = "the board already holds a five";
        return line;
    }
    // Each turn fills two cells, so no line has more turns than half the board's cells.
    for (int turn = 0; turn <= kCellCount / 2; ++turn) {
        int fives[2];
        if (turn > 0 && fiveCells(board, attacker, -1, fives) > 0) {
            lay(fives[0], attacker);
            line.five = true;
            return line;
        }
        std::string at = " (stone " + std::to_string(turn + 1) + " of the attacker)";
        Move move{-1, -1, attacker};
        if (!nextMove(move)) {
            line.fault = "no next four is named" + at;
            line.defenderFive = fiveCells(board, defender, -1, fives) > 0;
            return line;
        }
        at = " at " + std::to_string(move.x) + "," + std::to_string(move.y) + at;
        if (move.colour != attacker || move.x < 0 || move.x >= kBoardSize || move.y < 0 ||
            move.y >= kBoardSize || board.cells[cellIndex(move.x, move.y)] != 0) {
            line.fault = "not an empty cell of the attacker" + at;
            return line;
        }
        int cell = cellIndex(move.x, move.y);
        int threats[2];
        int defenderFives = fiveCells(board, defender, -1, threats);
        lay(cell, attacker);
        if (holdsFive(board, attacker)) {
            line.five = true;
            return line;
        }
        if (defenderFives >= 2 || (defenderFives == 1 && threats[0] != cell)) {
            line.fault = "the defender's five is not stopped" + at;
            line.defenderFive = true;
            return line;
        }
        int replies[2];
        if (fiveCells(board, attacker, cell, replies) == 0) {
            line.fault = "no four" + at;
            return line;
        }
        ++line.fours;
        lay(replies[0], defender);
    }
    line.fault = "the line does not end";
    return line;
}

// Positions proved to give the attacker no win, under both keys; the attacker is in the keys.
constexpr int kNoWinMemoBits = 20;

struct NoWinEntry {
    uint64_t key;
    uint64_t check;  // 0 for an unused entry
};

enum class FourAnswer { NoWin, Wins, OutOfBound };

// The exhaustive search: every cell that makes a four is tried, the defender answers at the one
// cell that stops it, a defender's four must be stopped by the attacker's next stone, and a
// double four wins. Its nodes are bounded, so that a search either proves its answer or says
// that it could not.
struct ExhaustiveVcf {
    FourBoard board;
    NoWinEntry noWin[1 << kNoWinMemoBits];
    uint32_t listed[kCellCount];  // the number of the listing that last listed the cell
    uint32_t listing;             // wraps only past 2^32 listings, far beyond any bound here
    int64_t nodes;
    int64_t nodeBound;
};

inline NoWinEntry& noWinSlot(ExhaustiveVcf& search, uint64_t key) {
    return search.noWin[key >> (64 - kNoWinMemoBits)];
}

// Whether the attacker, to move, wins, with the stone that starts the win in `first` when one
// is passed; the defender's last stone is `reply` (-1 at the start), the only stone since the
// attacker's last turn that can have given the defender a four.
inline bool attackerWinsByFours(ExhaustiveVcf& search, Colour attacker, int reply,
                                int* first = nullptr) {
    FourBoard& board = search.board;
    const Colour defender = 3 - attacker;
    if (++search.nodes > search.nodeBound) return false;
    int threats[2];
    // Below the start the attacker has no five to complete: it had none a turn before, its stone
    // then gave it one (two would have won), and the defender's reply took that.
    if (reply < 0 && fiveCells(board, attacker, -1, threats) > 0) {
        if (first) *first = threats[0];
        return true;
    }
    int defenderFives = fiveCells(board, defender, reply, threats);
    if (defenderFives >= 2) return false;
    uint64_t key = board.key[0] ^ static_cast<uint64_t>(attacker);
    uint64_t check = board.key[1] | 1;
    const NoWinEntry& known = noWinSlot(search, key);
    if (known.key == key && known.check == check) return false;

    // The cells that make a four, each once: where the defender would complete five, only that
    // cell, if it makes one.
    int16_t fours[kCellCount];
    int count = 0;
    auto makesFour = [&](int run) {
        return board.stones[run][attacker] == 3 && board.stones[run][defender] == 0;
    };
    if (defenderFives == 1) {
        int cell = threats[0];
        for (int i = 0; i < kRuns.runCount[cell] && count == 0; ++i) {
            if (makesFour(kRuns.runsOf[cell][i])) fours[count++] = static_cast<int16_t>(cell);
        }
    } else {
        ++search.listing;
        for (int run = 0; run < kRunCount; ++run) {
            if (!makesFour(run)) continue;
            for (int cell : kRuns.cells[run]) {
                if (board.cells[cell] != 0 || search.listed[cell] == search.listing) continue;
                search.listed[cell] = search.listing;
                fours[count++] = static_cast<int16_t>(cell);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        int cell = fours[i];
        layStone(board, cell, attacker);
        int replies[2];
        bool won = fiveCells(board, attacker, cell, replies) >= 2;
        if (!won) {
            layStone(board, replies[0], defender);
            won = attackerWinsByFours(search, attacker, replies[0]);
            liftStone(board, replies[0]);
        }
        liftStone(board, cell);
        if (won) {
            if (first) *first = cell;
            return true;
        }
        if (search.nodes > search.nodeBound) return false;
    }
    noWinSlot(search, key) = {key, check};
    return false;
}

// Allocated once per test: the memo is 16 MiB.
inline std::unique_ptr<ExhaustiveVcf> makeExhaustiveVcf() {
    return std::make_unique<ExhaustiveVcf>();
}

// Whether `attacker`, to move on `cells`, wins by continuous fours, within `nodeBound` nodes,
// with the first stone of a win in `first` when one is passed; the memo is kept from one call
// to the next (its entries are exact).
inline FourAnswer exhaustiveVcf(ExhaustiveVcf& search, const int8_t* cells, Colour attacker,
                                int64_t nodeBound, Move* first = nullptr) {
    setUpFourBoard(search.board, cells);
    search.nodes = 0;
    search.nodeBound = nodeBound;
    if (holdsFive(search.board, 1) || holdsFive(search.board, 2)) return FourAnswer::NoWin;
    int cell = -1;
    if (attackerWinsByFours(search, attacker, -1, &cell)) {
        if (first) *first = {cell / kBoardSize, cell % kBoardSize, attacker};
        return FourAnswer::Wins;
    }
    return search.nodes > nodeBound ? FourAnswer::OutOfBound : FourAnswer::NoWin;
}

}  // namespace quintet
