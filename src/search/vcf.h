// The brain's VCF solver: whether a colour wins by continuous fours, and its first move. It
// gives exactly the answers of the reference solver, which tries every Threat record in list
// order, with less work; the solver's state, caches and memos belong to the search that owns
// it. A node of its search is the state that the tries under way leave: the cells with their
// trial stones, the Threat list, and the place of the Threat played last, past which alone the
// node looks for tries (the root looks at the whole start-up list); its child is the node a try
// leads to. (A cell's level, in the evaluation, is another thing.)
#pragma once

#include <cstdint>

#include "eval/lines.h"
#include "eval/position.h"
#include "search/free_fours.h"
#include "search/search_common.h"
#include "search/search_hooks.h"
#include "search/threat_walk.h"

namespace quintet {

// A Threat is identified by its first square, the step to its second square (one of four
// directions, one to four cells on) and its owner.
constexpr int kThreatKeyCount = kCellCount * 16 * 2;
constexpr int kNoRecord = -1;
constexpr int kLiveEnd = kThreatListCapacity;  // the end mark of the live records

// With fewer distinct Threats than this the search is cheaper than the free-fours proof (at
// most about 150 nodes on the bench positions), so the proof is not asked.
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
    uint32_t game;  // the game that wrote it, in what was padding
};
static_assert(sizeof(MemoEntry) == 24, "the memo's size is given above");

// The Threats of a line depend on its cells alone, so each walk is remembered, as the keys of
// its Threats, under the line's index and its 2-bit cell codes, an exact key (row V12 of
// docs/lemmas.md); 2^14 entries of one cache line each (1 MiB), replaced on collision.
constexpr int kWalkCacheBits = 14;

struct alignas(64) LineWalk {
    uint64_t key;  // line index in the top bits, cell codes below; 0 for an unused entry
    int count;
    int16_t threats[kThreatsPerLineWalk];
};

// 2^15 remembered answers of nodes, 16 bytes each (512 KiB), replaced on collision; a hit
// must match the first key and half of the second. A larger table held more answers but
// missed the cache more often: 2^16 entries of 24 bytes took 1.05 times as long on the
// solver's slowest positions, 2^17 of 16 bytes 1.07 times.
constexpr int kNodeMemoBits = 15;

struct NodeEntry {
    uint64_t key;
    uint32_t check;  // the low half of the second key
    int8_t result;   // -1 for an unused entry
    uint16_t game;   // the low half of the game's number, in what was padding
};
static_assert(sizeof(NodeEntry) == 16, "the node memo's size is given above");

// Failed nodes kept with their sequence of playable records, so that a node whose sequence
// is contained in a failed one's, with the same cells and defender's Threats, fails at once.
// One position can fail under hundreds of sequences, and a lookup meets every sequence kept
// for the position, so a position's sequences are kept together, six to a block of one cache
// line: a walk reads one line for six sequences. Each of 2^19 buckets (4 MiB) chains its
// blocks newest first; blocks are written in turn into 2^18 slots (16 MiB), and a failed node
// goes to its bucket's newest block while that block is of its position and has room.
// Sequences of up to four keys (most of them) are kept in their block, longer ones in a ring
// of 2^21 keys (4 MiB). A link to a block written over ends a walk, a sequence written over is
// passed, and a walk looks at no more than kLongestFailedWalk blocks. Sequences longer than
// kLongestKeptSequence are not kept.
constexpr int kFailedBucketBits = 19;
constexpr int kFailedBlockBits = 18;
constexpr int kFailedRingBits = 21;
constexpr int kKeysInSequence = 4;
constexpr int kSequencesInBlock = 6;
constexpr int kLongestKeptSequence = 1024;
constexpr int kLongestFailedWalk = 12;

// words[0] is kNoKey in an unused slot; a sequence of up to four keys holds them, the unused
// words kNoKey; a longer one holds minus its length, then its start among all keys ever
// written to the ring, 16 bits a word.
struct FailedSequence {
    int16_t words[kKeysInSequence];
};
constexpr int16_t kNoKey = -1;

struct alignas(64) FailedBlock {
    uint64_t key;    // the cells, the defender's Threats and the attacker
    uint32_t check;  // the low half of the position's second key
    uint32_t older;  // the low half of the number of the bucket's next older block, 0 for none
    FailedSequence sequences[kSequencesInBlock];
};
static_assert(sizeof(FailedBlock) == 64, "a failed block is one cache line");

// What a node reads of an attacker's record, packed so that its walk over them reads one
// array in order (keys and places are below 2^15, see kThreatKeyCount and threat_walk.h).
struct AttackerRecord {
    int16_t key;
    int16_t first;  // the cells of its two squares
    int16_t second;
    int16_t previousCopy;  // the place of the latest earlier identical record, or kNoRecord
};
static_assert(kThreatKeyCount <= 32768 && kThreatListCapacity < 32768,
              "an attacker's record packs its key and places, and the end mark, in 16 bits");

// About 27.4 MiB in all, with the list and its per-record arrays (sized like the list, see
// threat_walk.h) at 0.93 MiB and the free-fours proof at 0.13 MiB; allocated once with its owner.
struct VcfSolver {
    ThreatList list;  // the count; the records only for the free-fours proof (keyOf holds them)
    int previousCopy[kThreatListCapacity];  // the latest earlier identical record, or kNoRecord
    int keyOf[kThreatListCapacity];
    int nextThroughFirst[kThreatListCapacity];  // defender's records, chained by square
    int nextThroughSecond[kThreatListCapacity];
    int latestOfKey[kThreatKeyCount];
    int latestThroughCell[kCellCount];
    Colour defender;
    int8_t* cells;
    uint64_t lineCodes[kLineSlots];  // the cells of each line, 2 bits each, first cell lowest
    uint64_t cellsKey[2];      // two independent Zobrist keys of the cells, trial stones included
    uint64_t defenderKeys[2];  // XOR of the keys of the defender's Threats in the list
    // The attacker's records in list order, so that a node walks them without passing the
    // defender's; a record's index among them is its place.
    AttackerRecord attackerRecords[kThreatListCapacity];
    int16_t attackerPlace[kThreatListCapacity];  // by list index
    int attackerCount;
    // The places of the attacker's records, linked in list order behind the end mark kLiveEnd,
    // less those that a node found unplayable: a record that can no longer be played never
    // can again below that node, since trial stones only fill cells, so the node takes it
    // out until it returns. A record taken out keeps its links.
    int16_t nextLive[kThreatListCapacity + 1];
    int16_t previousLive[kThreatListCapacity + 1];
    // The places taken out by the nodes under way, in order; each is out at most once.
    int16_t takenOut[kThreatListCapacity];
    int takenOutCount;
    MemoEntry memo[1 << kMemoBits];
    NodeEntry nodes[1 << kNodeMemoBits];
    FailedBlock failed[1 << kFailedBlockBits];      // block number n (from 1) in slot n mod size
    uint64_t newestFailed[1 << kFailedBucketBits];  // the number of each bucket's newest block
    uint64_t failedWritten;                         // blocks written so far
    uint64_t failedBeforeGame;                      // blocks written before this game
    int16_t ring[1 << kFailedRingBits];
    uint64_t ringEnd;  // keys written to the ring so far
    LineWalk walks[1 << kWalkCacheBits];
    FreeFours freeFours;
    SearchCounters counters;       // calls and Threat records only
    int64_t recordsLeft;           // the records the call under way may append before it stops
    bool stopped;                  // set when it has, unanswered
    SearchHooks* hooks = nullptr;  // null in the brain; the Search reads its hooks here too
    // The memos' entries and the failed nodes are read only in the game that wrote them; the
    // walk cache, whose entries depend on a line's cells alone, is kept.
    uint32_t game;
};

// Empties the memos and caches; required once before the first findVcf.
void clearVcfSolver(VcfSolver& solver);

// Starts a new game: nothing that the memos remember of earlier games is read again.
void startVcfGame(VcfSolver& solver);

// True when `attacker` wins by continuous fours, with its first move in `move` when one is
// passed (false too when the hooks' recordCap stops the call). The cells are as before on
// return; the evaluation is never touched.
bool findVcf(VcfSolver& solver, Position& position, Colour attacker, Move* move);

enum class VcfAnswer { None, Wins, Unknown };

// findVcf with a limit: a search that has appended `records` Threat records (or the hooks'
// recordCap, when fewer) past its start-up list stops before its next try and answers Unknown.
// It then writes no move and remembers nothing of the position; the nodes that it finished keep
// their exact answers.
VcfAnswer findVcfWithin(VcfSolver& solver, Position& position, Colour attacker, Move* move,
                        int64_t records);

}  // namespace quintet
