// The order-free game, a measuring tool for the VCF solver's long failing calls: the solver's
// game on the cells of one call with the order of its list forgotten, searched with a node limit.
// Where it has no win, the solver finds none; where it has one, no proof that forgets the order
// can settle the call. A test helper, never linked into the brain.
//
// The game, for a call on cells P with attacker a and defender d = 3 - a. A state is P with
// trial stones on it. A line state between P and a state is the line's cells of P with any
// subset of the state's trial stones on that line. The game's records at a state are the
// Threats that the line walk (walkLineThreats) lists for some line in some line state between.
// The attacker wins at a state when one of its records has a square that holds its stone and the
// other empty: a window of four of its stones and an empty cell, one of them a trial stone that
// the record saw empty. Its tries are its records whose squares are both empty, each in either
// order (A the attacker's stone, B the defender's). A try is refused when a walk of a line
// through B, in the state's cells (before A and B are placed), lists a defender's Threat with B
// as one square and the other square not A (and so empty).
//
// Why the game's "no win" is the solver's (rows V1, V2 and V3 of docs/lemmas.md). The solver's
// list at a node holds the walks of the lines at the states of the node's path: the start-up
// walks of P, then each try's walks of its eight lines. Below the root the cells only fill (row
// V2), so the state of a line at an earlier node of the path is the line's cells of P with some
// of the node's trial stones: a line state between, and every record of the solver's list is a
// record of the game. A record the solver plays has both squares empty (row V1 when listed, and
// while both stay empty its window of three stones and two squares stays as it was), so it is
// one of the game's tries; its win is a record with one square of the attacker and the other
// empty, which is the game's win. The solver abandons a try when any defender record of its
// list has one square of the defender and the other empty after B is placed; its list holds the
// walk of every line in the node's cells (row V3), so a defender's Threat through B, with the
// other square not A, listed by the walk of B's line before the try is in the list and makes the
// solver abandon the try too: every refusal of the game is one of the solver. The game has no
// order constraint and no other refusal (the solver also refuses a position where the defender
// completes five at once). So every winning line of the solver is one of the game, and where the
// game has no win the solver finds none.
//
// A state's answer depends on its cells alone (P being fixed for the call), so a state without a
// win is remembered by two independent keys of its trial stones.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "eval/board.h"
#include "eval/lines.h"
#include "search/threat_walk.h"

namespace quintet {

enum class OrderFreeAnswer { NoWin, Wins, Unknown };

struct OrderFreeTry {
    int attackerCell, defenderCell;
};

struct OrderFreeResult {
    OrderFreeAnswer answer;
    int64_t nodes;  // states searched (a remembered state is not searched again)
    // On a win, the tries from the given cells on, then the cell where the attacker completes
    // five; otherwise empty and -1.
    std::vector<OrderFreeTry> tries;
    int fiveCell;
};

namespace order_free {

// A record's key: its first square (the earlier along its line), its line's direction, the
// distance to its second square (1 to 4) and its owner.
constexpr int kKeyCount = kCellCount * kDirectionCount * 4 * 2;
constexpr int kCellSteps[kDirectionCount] = {1, kBoardSize, kBoardSize + 1, -(kBoardSize - 1)};

constexpr int firstOf(int key) {
    return key >> 5;
}
constexpr int secondOf(int key) {
    return firstOf(key) + kCellSteps[key >> 3 & 3] * ((key >> 1 & 3) + 1);
}
constexpr Colour ownerOf(int key) {
    return (key & 1) + 1;
}

// Keys of the trial stones, from seeds of their own.
struct StoneKeys {
    uint64_t key[2][3][kCellCount];
};

constexpr StoneKeys makeStoneKeys() {
    StoneKeys keys{};
    uint64_t state[2] = {0x3C6EF372FE94F82Bull, 0xA54FF53A5F1D36F1ull};
    for (int k = 0; k < 2; ++k) {
        for (Colour colour = 1; colour <= 2; ++colour) {
            for (uint64_t& key : keys.key[k][colour]) key = splitMix64(state[k]);
        }
    }
    return keys;
}

inline constexpr StoneKeys kStoneKeys = makeStoneKeys();

// A line walk of kThreatsPerLineWalk records at most, remembered under the line's index and
// its cell codes (2 bits a cell), an exact key; replaced on collision.
struct Walk {
    uint64_t key;  // 0 for an unused entry
    int count;
    int16_t keys[kThreatsPerLineWalk];
};
constexpr int kWalkBits = 14;

struct PairKey {
    uint64_t first, second;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const { return static_cast<std::size_t>(k.first); }
};

struct Game {
    Colour attacker, defender;
    int8_t cells[kCellCount];    // P with the trial stones
    int8_t scratch[kCellCount];  // a line state at a time, for the walks
    uint64_t startCodes[kLineCount];
    uint64_t codes[kLineCount];
    std::vector<int> trialCells;  // in the order they were placed
    std::vector<int16_t> records;
    std::vector<uint8_t> listed;  // by key
    uint64_t stateKey[2];
    std::unordered_set<PairKey, PairKeyHash> noWin;  // one entry per searched state at most
    std::vector<Walk> walks;
    int64_t nodes, nodeLimit;
    std::vector<OrderFreeTry> tries;  // filled on the way back from a win
    int fiveCell;
};

inline int directionOfLine(int line) {
    if (line < 20) return 0;
    if (line < 40) return 1;
    if (line < 80) return 2;
    return 3;
}

// The walk of `line` with these cell codes.
inline const Walk& walkOf(Game& g, int line, uint64_t lineCodes) {
    uint64_t key = (static_cast<uint64_t>(line + 1) << 48) | lineCodes;
    Walk& walk = g.walks[(key * 0x9E3779B97F4A7C15ull) >> (64 - kWalkBits)];
    if (walk.key == key) return walk;
    walk.key = key;
    walk.count = 0;
    int length = kLines.length[line];
    for (int i = 0; i < length; ++i) {
        g.scratch[kLineCells.cells[line][i]] = static_cast<int8_t>(lineCodes >> (2 * i) & 3);
    }
    int start = kLineCells.cells[line][0];
    int direction = directionOfLine(line);
    LineGeometry geometry = lineThrough(start / kBoardSize, start % kBoardSize, direction);
    walkLineThreats(
        g.scratch, geometry.x0, geometry.y0, geometry.dx, geometry.dy, geometry.count,
        [&](int first, int second, Colour owner) {
            int distance = kLines.position[second][direction] - kLines.position[first][direction];
            walk.keys[walk.count++] = static_cast<int16_t>(
                ((first * kDirectionCount + direction) * 4 + distance - 1) * 2 + owner - 1);
        });
    return walk;
}

inline void addWalk(Game& g, int line, uint64_t lineCodes) {
    const Walk& walk = walkOf(g, line, lineCodes);
    for (int k = 0; k < walk.count; ++k) {
        int key = walk.keys[k];
        if (g.listed[key]) continue;
        g.listed[key] = 1;
        g.records.push_back(static_cast<int16_t>(key));
    }
}

inline uint64_t codeOf(int cell, int line, Colour colour) {
    return static_cast<uint64_t>(colour) << (2 * kLines.position[cell][directionOfLine(line)]);
}

// Adds the records of the line states between that hold some of `fresh` (stones just placed
// on `line`, their codes in `freshCodes`): every subset of the earlier trial stones on the line
// with every non-empty subset of the fresh ones. The others were added before. A line with k
// earlier trial stones costs up to 3 x 2^k walks, most of them found in the walk cache.
inline void addLineStates(Game& g, int line, const uint64_t* freshCodes, int freshCount,
                          int earlierTrials) {
    int direction = directionOfLine(line);
    uint64_t earlier[kBoardSize];  // a line has at most 20 cells
    int earlierCount = 0;
    for (int i = 0; i < earlierTrials; ++i) {
        int cell = g.trialCells[i];
        if (kLines.line[cell][direction] == line) {
            earlier[earlierCount++] = codeOf(cell, line, g.cells[cell]);
        }
    }
    for (uint64_t subset = 0; subset < (uint64_t{1} << earlierCount); ++subset) {
        uint64_t base = g.startCodes[line];
        for (int i = 0; i < earlierCount; ++i) {
            if (subset >> i & 1) base |= earlier[i];
        }
        for (int fresh = 1; fresh < (1 << freshCount); ++fresh) {
            uint64_t lineCodes = base;
            for (int i = 0; i < freshCount; ++i) {
                if (fresh >> i & 1) lineCodes |= freshCodes[i];
            }
            addWalk(g, line, lineCodes);
        }
    }
}

inline void place(Game& g, int cell, Colour colour) {
    g.cells[cell] = static_cast<int8_t>(colour);
    for (int k = 0; k < 2; ++k) g.stateKey[k] ^= kStoneKeys.key[k][colour][cell];
    for (int d = 0; d < kDirectionCount; ++d)
        g.codes[kLines.line[cell][d]] |= codeOf(cell, kLines.line[cell][d], colour);
    g.trialCells.push_back(cell);
}

inline void lift(Game& g, int cell) {
    Colour colour = g.cells[cell];
    for (int d = 0; d < kDirectionCount; ++d)
        g.codes[kLines.line[cell][d]] &= ~codeOf(cell, kLines.line[cell][d], 3);
    for (int k = 0; k < 2; ++k) g.stateKey[k] ^= kStoneKeys.key[k][colour][cell];
    g.cells[cell] = 0;
    g.trialCells.pop_back();
}

// A walk of a line through b in the state's cells lists a defender's Threat on b whose other
// square is not a.
inline bool refused(Game& g, int a, int b) {
    for (int d = 0; d < kDirectionCount; ++d) {
        int line = kLines.line[b][d];
        const Walk& walk = walkOf(g, line, g.codes[line]);
        for (int k = 0; k < walk.count; ++k) {
            int key = walk.keys[k];
            if (ownerOf(key) != g.defender) continue;
            int first = firstOf(key), second = secondOf(key);
            if ((first == b && second != a) || (second == b && first != a)) return true;
        }
    }
    return false;
}

// The cell where the attacker completes five through one of its records, or -1.
inline int winningCell(const Game& g) {
    for (int key : g.records) {
        if (ownerOf(key) != g.attacker) continue;
        int first = g.cells[firstOf(key)], second = g.cells[secondOf(key)];
        if (first == g.attacker && second == 0) return secondOf(key);
        if (second == g.attacker && first == 0) return firstOf(key);
    }
    return -1;
}

inline OrderFreeAnswer search(Game& g) {
    if (g.noWin.count({g.stateKey[0], g.stateKey[1]})) return OrderFreeAnswer::NoWin;
    if (g.nodes >= g.nodeLimit) return OrderFreeAnswer::Unknown;
    ++g.nodes;
    g.fiveCell = winningCell(g);
    if (g.fiveCell >= 0) return OrderFreeAnswer::Wins;
    // The records appended by a try come after these and are dropped by its undo.
    std::size_t count = g.records.size();
    for (std::size_t i = 0; i < count; ++i) {
        int key = g.records[i];
        int first = firstOf(key), second = secondOf(key);
        if (ownerOf(key) != g.attacker || g.cells[first] != 0 || g.cells[second] != 0) continue;
        for (int order = 0; order < 2; ++order) {
            int a = order == 0 ? first : second;
            int b = order == 0 ? second : first;
            if (refused(g, a, b)) continue;
            int earlier = static_cast<int>(g.trialCells.size());
            place(g, a, g.attacker);
            place(g, b, g.defender);
            for (int d = 0; d < kDirectionCount; ++d) {
                int lineOfA = kLines.line[a][d], lineOfB = kLines.line[b][d];
                if (lineOfA == lineOfB) {
                    uint64_t fresh[2] = {codeOf(a, lineOfA, g.attacker),
                                         codeOf(b, lineOfA, g.defender)};
                    addLineStates(g, lineOfA, fresh, 2, earlier);
                } else {
                    uint64_t freshA = codeOf(a, lineOfA, g.attacker);
                    uint64_t freshB = codeOf(b, lineOfB, g.defender);
                    addLineStates(g, lineOfA, &freshA, 1, earlier);
                    addLineStates(g, lineOfB, &freshB, 1, earlier);
                }
            }
            OrderFreeAnswer answer = search(g);
            for (std::size_t n = count; n < g.records.size(); ++n) g.listed[g.records[n]] = 0;
            g.records.resize(count);
            lift(g, b);
            lift(g, a);
            if (answer == OrderFreeAnswer::Wins) g.tries.push_back({a, b});
            if (answer != OrderFreeAnswer::NoWin) return answer;
        }
    }
    g.noWin.insert({g.stateKey[0], g.stateKey[1]});
    return OrderFreeAnswer::NoWin;
}

}  // namespace order_free

// The order-free game on `cells` for `attacker`, searching at most `nodeLimit` states.
inline OrderFreeResult orderFreeGame(const int8_t* cells, Colour attacker, int64_t nodeLimit) {
    using namespace order_free;
    auto g = std::make_unique<Game>();
    g->attacker = attacker;
    g->defender = opponent(attacker);
    std::memcpy(g->cells, cells, sizeof g->cells);
    std::memcpy(g->scratch, cells, sizeof g->scratch);
    std::memset(g->startCodes, 0, sizeof g->startCodes);
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            int line = kLines.line[cell][d];
            g->startCodes[line] |= codeOf(cell, line, cells[cell]);
        }
    }
    std::memcpy(g->codes, g->startCodes, sizeof g->codes);
    g->listed.assign(kKeyCount, 0);
    g->walks.assign(std::size_t{1} << kWalkBits, Walk{});
    g->stateKey[0] = g->stateKey[1] = 0;
    g->nodes = 0;
    g->nodeLimit = nodeLimit;
    g->fiveCell = -1;
    for (int line = 0; line < kLineCount; ++line) {
        if (kLines.length[line] >= 5 && g->startCodes[line] != 0)
            addWalk(*g, line, g->startCodes[line]);
    }
    OrderFreeAnswer answer = search(*g);
    OrderFreeResult result{answer, g->nodes, {}, -1};
    if (answer == OrderFreeAnswer::Wins) {
        result.tries.assign(g->tries.rbegin(), g->tries.rend());
        result.fiveCell = g->fiveCell;
    }
    return result;
}

}  // namespace quintet
