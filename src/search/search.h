// The brain's search: the move, the value and the generator state of the reference negamax,
// found with alpha-beta bounds, a transposition table and the VCF solver; docs/lemmas.md lists
// what makes each shortcut exact.
#pragma once

#include <cstdint>

#include "eval/pattern_catalogue.h"
#include "eval/position.h"
#include "search/candidates.h"
#include "search/random_source.h"
#include "search/search_common.h"
#include "search/search_hooks.h"
#include "search/vcf.h"

namespace quintet {

// 2^18 entries of 32 bytes: 8 MiB; the whole Search is allocated once, with the Engine.
constexpr int kTableBits = 18;

// Bounds on the value of a node with these cells, depth and colour to move.
struct TableEntry {
    uint64_t hash;
    uint64_t check;  // the second key: a hit must match both
    int32_t lower;
    int32_t upper;
    int8_t depth;  // 0 for an unused entry
    int8_t colour;
    uint32_t game;  // the game that wrote it, in what was padding
};
static_assert(sizeof(TableEntry) == 32, "the table's size is given below");

// Whether a node's subtree may hold a node without candidates, which would draw a fallback.
struct DrawEntry {
    uint64_t hash;
    uint64_t check;
    int8_t depth;  // 0 for an unused entry
    int8_t colour;
    bool mayDraw;
    uint32_t game;
};
static_assert(sizeof(DrawEntry) == 24, "the draw table's size is given below");

// 2^16 entries of 24 bytes: 1.5 MiB.
constexpr int kDrawTableBits = 16;

struct Search {
    Position* position;
    RandomSource* random;
    MoveList lists[kRootDepth + 1];
    // Per depth, the order in which a node searches its candidates, the total each candidate's
    // stone leaves (seen from the mover) and which of them were searched; as long as the lists.
    int16_t order[kRootDepth + 1][kMoveListCapacity];
    int keys[kRootDepth + 1][kMoveListCapacity];
    uint64_t searched[kRootDepth + 1][(kMoveListCapacity + 63) / 64];
    // Sibling nodes' reuse of their candidates' changes of the total, per depth of the nodes:
    // per cell the change and the parent node it belongs to (counted on, 0 for none), and the
    // cell of the parent's move being searched, or -1.
    int deltas[kRootDepth + 1][kCellCount];
    uint32_t deltaStamps[kRootDepth + 1][kCellCount];
    uint32_t deltaStamp[kRootDepth + 1];
    int deltaFrom[kRootDepth + 1];
    int lastPlyCut;  // the cell that last ended a last-ply node at beta, or -1
    // What the trial stone of each depth changed: a depth has one trial stone at a time.
    StoneChange changes[kRootDepth + 1];
    TableEntry table[1 << kTableBits];
    DrawEntry drawTable[1 << kDrawTableBits];
    VcfSolver vcf;
    SearchCounters counters;  // nodes only; the solver counts its own work
    int rootValue;            // the root's value in the latest think that searched
    // The entries of both tables, and the solver's, are read only in the game that wrote them.
    uint32_t game;
};

// Empties the tables and the solver's memos; required once before the first think.
void clearSearch(Search& search);

// Starts a new game: from now on the tables and the solver's memos answer only from this game,
// so that a think does the work of the same game in a fresh process, whatever this process
// searched before. An entry of an earlier game would still be exact, but reading it made a
// think's work depend on the process's history. Nothing is cleared: the entries carry the
// game's number (only when a number comes round are the entries that could be taken for the
// new game's wiped). The remembered line scans and the solver's walks are kept: they depend on
// a line's cells alone and change no path of the search.
void startGame(Search& search);

// Whether a pattern's cells hold the shape of a five or of an open four.
constexpr bool isFiveOrOpenFour(const Pattern& pattern) {
    for (int i = 0; i + 5 <= pattern.length; ++i) {
        bool five = true;
        for (int j = 0; j < 5; ++j) five = five && pattern.cells[i + j] == 1;
        if (five) return true;
    }
    for (int i = 0; i + 6 <= pattern.length; ++i) {
        bool open = pattern.cells[i] == 0 && pattern.cells[i + 5] == 0;
        for (int j = 1; j < 5; ++j) open = open && pattern.cells[i + j] == 1;
        if (open) return true;
    }
    return false;
}

// The largest score of the other patterns, and the most matches a line's scan counts: one per
// position that leaves room for the shortest pattern.
constexpr int largestOtherScore() {
    int largest = 0;
    for (const Pattern& pattern : kCatalogue.patterns) {
        if (!isFiveOrOpenFour(pattern) && pattern.score > largest) largest = pattern.score;
    }
    return largest;
}

constexpr int mostCountedMatches() {
    int shortest = kBoardSize;
    for (const Pattern& pattern : kCatalogue.patterns) {
        shortest = pattern.length < shortest ? pattern.length : shortest;
    }
    return kBoardSize - shortest + 1;
}

constexpr bool everyScoreAboveZero() {
    for (const Pattern& pattern : kCatalogue.patterns) {
        if (pattern.score <= 0) return false;
    }
    return true;
}

// How far one stone can lower its own side's score of a line that holds no five and no open
// four (row S9). Every pattern scores above 0, so the drop is at most the mover's counted points
// before plus the opponent's after. The scan before counts neither shape, and the one after
// counts none of the opponent's: the stone only fills an empty cell, so it makes none for them.
// Each scan counts at most mostCountedMatches patterns, none scoring above largestOtherScore.
static_assert(everyScoreAboveZero(), "the drop of a line is bounded as said below");
constexpr int kMostLineDrop = 2 * mostCountedMatches() * largestOtherScore();

// A lower bound on the stones that must be placed before no line holds a marking pattern (and
// a node may draw a fallback cell), counted no further than `enough`.
int stonesToClearEveryWindow(const Position& position, int enough);

// The root value, which is the reference search's, and the root's move in `best` when there is
// one; the VCF solver is not asked for the mover first (think does that).
int negamax(Search& search, int depth, Colour colour, Move* best);

// The move of move.colour: the VCF solver's first move when it wins, else the negamax choice;
// false, with `move` untouched, on a full board. The same move as the reference search, with
// the same generator state afterwards.
bool think(Search& search, Move& move, int rootDepth = kRootDepth);

}  // namespace quintet
