// The brain's VCF solver: whether a colour wins by continuous fours, and its first move. It
// gives exactly the answers of the reference solver, which tries every Threat record in list
// order, with less work; the solver's state, caches and memos belong to the search that owns
// it.
#pragma once

#include <cstdint>

#include "eval/lines.h"
#include "eval/position.h"
#include "search/free_fours.h"
#include "search/search_common.h"
#include "search/threat_walk.h"

namespace quintet {

// A Threat is identified by its first square, the step to its second square (one of four
// directions, one to four cells on) and its owner.
constexpr int kThreatKeyCount = kCellCount * 16 * 2;
constexpr int kNoRecord = -1;

// With fewer distinct Threats than this the search is cheaper than the free-fours proof (at
// most about 150 levels on the bench positions), so the proof is not asked.
constexpr int kFewestThreatsForProof = 6;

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
// index and its 2-bit cell codes, an exact key, as the Threats' keys; 2^14 entries of one cache
// line each (1 MiB), replaced on collision.
constexpr int kWalkCacheBits = 14;

struct alignas(64) LineWalk {
    uint64_t key;  // line index in the top bits, cell codes below; 0 for an unused entry
    int count;
    int16_t threats[kThreatsPerLineWalk];
};

// 2^16 remembered answers of levels, 24 bytes each (1.5 MiB), replaced on collision; a hit
// must match both keys.
constexpr int kLevelMemoBits = 16;

struct LevelEntry {
    uint64_t key[2];
    int8_t result;  // -1 for an unused entry
};

// Failed levels kept with their sequence of playable records, so that a level whose sequence
// is contained in a failed one's, with the same cells and defender's Threats, fails at once.
// One position can fail under hundreds of sequences, so each of 2^19 buckets (4 MiB; as many
// as entries, so that a walk meets few entries of other positions, each a cache miss) chains
// its entries newest first, and a lookup meets every sequence kept for the position. Entries
// are written in turn into 2^19 slots of 32 bytes (16 MiB); sequences of up to four keys
// (most of them) are kept in their entry, longer ones in a ring of 2^21 keys (4 MiB). A link
// to an entry written over ends a walk, a sequence written over is passed, and a walk looks
// at no more than kLongestFailedWalk entries. Sequences longer than kLongestKeptSequence are
// not kept.
constexpr int kFailedBucketBits = 19;
constexpr int kFailedEntryBits = 19;
constexpr int kFailedRingBits = 21;
constexpr int kKeysInEntry = 4;
constexpr int kLongestKeptSequence = 1024;
constexpr int kLongestFailedWalk = 64;

struct FailedLevel {
    uint64_t key;    // the cells, the defender's Threats and the attacker
    uint64_t older;  // the number of the bucket's next older entry, 0 for none
    union {
        int16_t keys[kKeysInEntry];  // a sequence of up to kKeysInEntry keys
        uint64_t start;              // a longer one's start among all keys ever written to the ring
    };
    uint32_t check;  // the low half of the position's second key
    int16_t length;
};
static_assert(sizeof(FailedLevel) == 32, "the failed levels' size is stated above");

// What a level reads of an attacker's record, packed so that its walk over them reads one
// array in order (keys and list indices are below 2^15, see kThreatKeyCount and threat_walk.h).
struct AttackerRecord {
    int16_t record;  // the index in the list
    int16_t key;
    int16_t first;  // the cells of its two squares
    int16_t second;
};
static_assert(kThreatKeyCount <= 32768 && kThreatListCapacity <= 32768,
              "an attacker's record packs its key and index in 16 bits");

// About 28.3 MiB in all, with the list and its per-record arrays (sized like the list, see
// threat_walk.h) at 0.8 MiB and the free-fours proof at 0.13 MiB; allocated once with its owner.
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
    // The attacker's records in list order, and each one's place among them, so that a level
    // walks them without passing the defender's.
    AttackerRecord attackerRecords[kThreatListCapacity];
    int16_t attackerPlace[kThreatListCapacity];
    int attackerCount;
    MemoEntry memo[1 << kMemoBits];
    LevelEntry levels[1 << kLevelMemoBits];
    FailedLevel failed[1 << kFailedEntryBits];      // entry number n (from 1) in slot n mod size
    uint64_t newestFailed[1 << kFailedBucketBits];  // the number of each bucket's newest entry
    uint64_t failedWritten;                         // entries written so far
    int16_t ring[1 << kFailedRingBits];
    uint64_t ringEnd;  // keys written to the ring so far
    LineWalk walks[1 << kWalkCacheBits];
    FreeFours freeFours;
    SearchCounters counters;  // calls and Threat records only
    int64_t recordLimit;      // the record count at which the search under way stops unanswered
    bool stopped;             // set when it has
    // The records that any one call may append past its start-up list before it stops
    // unanswered: kNoRecordLimit but in the replay of findings on which the solver would run
    // for minutes, where a call that stops is taken for one that finds no win.
    int64_t recordCap;
    int64_t cappedCalls;  // the calls that recordCap stopped, whose answers may be wrong
};

// Empties the memos and caches; required once before the first findVcf.
void clearVcfSolver(VcfSolver& solver);

// True when `attacker` wins by continuous fours, with its first move in `move` when one is
// passed (false too when the solver's recordCap stops the call). The cells are as before on
// return; the evaluation is never touched.
bool findVcf(VcfSolver& solver, Position& position, int attacker, Move* move);

enum class VcfAnswer { None, Wins, Unknown };
constexpr int64_t kNoRecordLimit = int64_t{1} << 62;

// findVcf with a limit: a search that has appended `records` Threat records (or recordCap,
// when fewer) past its start-up list stops before its next try and answers Unknown. It then
// writes no move and remembers nothing of the position; the levels that it finished keep their
// exact answers.
VcfAnswer findVcfWithin(VcfSolver& solver, Position& position, int attacker, Move* move,
                        int64_t records);

}  // namespace quintet
