// The brain's VCF solver: whether a colour wins by continuous fours, and its first move. It
// gives exactly the answers of the reference solver, which tries every Threat record in list
// order, with less work; the solver's state, caches and memos belong to the search that owns
// it.
#pragma once

#include <cstdint>

#include "eval/lines.h"
#include "eval/position.h"
#include "search/search_common.h"
#include "search/threat_walk.h"

namespace quintet {

// A Threat is identified by its first square, the step to its second square (one of four
// directions, one to four cells on) and its owner.
constexpr int kThreatKeyCount = kCellCount * 16 * 2;
constexpr int kNoRecord = -1;

// 2^15 remembered answers of whole positions, 24 bytes each (768 KiB), replaced on collision;
// a hit is verified by the second key.
constexpr int kMemoBits = 15;

struct MemoEntry {
    uint64_t hash;
    uint64_t check;
    int8_t attacker;  // 0 for an unused entry
    int8_t result;
    int8_t x, y;
};

// The Threats of a line depend on its cells alone, so each walk is remembered under the line's
// index and its 2-bit cell codes, an exact key; 2^14 entries of 96 bytes (1.5 MiB), replaced
// on collision.
constexpr int kWalkCacheBits = 14;

struct LineWalk {
    uint64_t key;  // line index in the top bits, cell codes below; 0 for an unused entry
    int count;
    int16_t first[kThreatsPerLineWalk];
    int16_t second[kThreatsPerLineWalk];
    int8_t owner[kThreatsPerLineWalk];
};

// 2^16 remembered answers of levels, 24 bytes each (1.5 MiB), replaced on collision; a hit
// must match both keys.
constexpr int kLevelMemoBits = 16;

struct LevelEntry {
    uint64_t key[2];
    int8_t result;  // -1 for an unused entry
};

// Failed levels kept with their sequence of playable records, so that a level whose sequence
// is contained in a failed one's, with the same cells and defender's Threats, fails at once:
// 2^14 sets of 4 entries of 32 bytes (2 MiB), replaced in turn, and the sequences in a ring
// of 2^20 keys (2 MiB), each entry valid while its sequence has not been written over.
// Longer sequences than kLongestKeptSequence are not kept.
constexpr int kOrderBits = 14;
constexpr int kOrderWays = 4;
constexpr int kOrderRingBits = 20;
constexpr int kLongestKeptSequence = 1024;

struct OrderEntry {
    uint64_t key[2];  // the cells, the defender's Threats and the attacker; 0 when unused
    uint64_t start;   // where its sequence begins among all keys ever written to the ring
    int16_t length;
};

// About 8.4 MiB in all, with the list and its per-record arrays (sized like the list, see
// threat_walk.h) at 0.55 MiB; allocated once with its owner.
struct VcfSolver {
    ThreatList list;
    int previousCopy[kThreatListCapacity];  // the latest earlier identical record, or kNoRecord
    int keyOf[kThreatListCapacity];
    int nextThroughFirst[kThreatListCapacity];  // defender's records, chained by square
    int nextThroughSecond[kThreatListCapacity];
    int latestOfKey[kThreatKeyCount];
    int latestThroughCell[kCellCount];
    int defender;
    int8_t* cells;
    uint64_t lineCodes[kLineSlots];  // the cells of each line, 2 bits each, first cell lowest
    uint64_t cellsKey[2];      // two independent Zobrist keys of the cells, trial stones included
    uint64_t defenderKeys[2];  // XOR of the keys of the defender's Threats in the list
    int defenderCopies[kThreatKeyCount];  // records of each defender Threat in the list
    MemoEntry memo[1 << kMemoBits];
    LevelEntry levels[1 << kLevelMemoBits];
    OrderEntry orders[1 << kOrderBits][kOrderWays];
    int16_t ring[1 << kOrderRingBits];
    uint64_t ringEnd;  // keys written to the ring so far
    int8_t nextWay[1 << kOrderBits];
    LineWalk walks[1 << kWalkCacheBits];
    SearchCounters counters;  // calls and Threat records only
};

// Empties the memos and caches; required once before the first findVcf.
void clearVcfSolver(VcfSolver& solver);

// True when `attacker` wins by continuous fours, with its first move in `move` when one is
// passed. The cells are as before on return; the evaluation is never touched.
bool findVcf(VcfSolver& solver, Position& position, int attacker, Move* move);

}  // namespace quintet
