// The brain's own search: exactly the move, the value and the generator state of the literal
// negamax, with alpha-beta bounds, a transposition table and the fast VCF solver.
#pragma once

#include <cstdint>

#include "eval/position.h"
#include "search/candidates.h"
#include "search/negamax.h"
#include "search/random_source.h"

namespace quintet {

// 2^18 entries of 32 bytes: 8 MiB; the whole FastSearch is allocated once, with the Engine.
constexpr int kTableBits = 18;

// Bounds on the value of a node with these cells, depth and colour to move.
struct TableEntry {
    uint64_t hash;
    uint64_t check;  // the second key: a hit must match both
    int32_t lower;
    int32_t upper;
    int8_t depth;  // 0 for an unused entry
    int8_t colour;
};

// Whether a node's subtree may hold a node without candidates, which would draw a fallback.
struct DrawEntry {
    uint64_t hash;
    uint64_t check;
    int8_t depth;  // 0 for an unused entry
    int8_t colour;
    int8_t mayDraw;
};

// 2^16 entries of 24 bytes: 1.5 MiB.
constexpr int kDrawTableBits = 16;

struct FastSearch {
    Position* position;
    RandomSource* random;
    MoveList lists[kRootDepth + 1];
    TableEntry table[1 << kTableBits];
    DrawEntry drawTable[1 << kDrawTableBits];
};

// Empties both tables; their entries stay valid from one move and one game to the next.
void clearFastSearch(FastSearch& search);

// The root value of the literal search, and its move in `best` when there is one.
int fastNegamax(FastSearch& search, int depth, int colour, Move* best);

// The same move choice as thinkLiteral, with the same generator state afterwards.
bool thinkFast(FastSearch& search, Move& move, int rootDepth = kRootDepth);

}  // namespace quintet
