// The VCF solver. It walks the same Threat list in the same order as the reference solver
// (every record tried in list order) and differs only where that walk provably repeats work.
// Each shortcut names the function that takes it and its row in docs/lemmas.md:
// - searchVcfNode skips a Threat whose identical copy (same squares, same owner) was already
//   tried at the same node: that earlier try reached the same cells and list, and its child
//   could look at a superset of the records that this one's can, so it found a win if this one
//   can; it failed (row V7);
// - searchVcfNode makes the counter-four test (defenderMadeFour) before the try appends its
//   walks, and only with the defender's Threats through the defender's new stone: the list
//   holds every line's walk (row V3), none of its defender Threats was a four before the try
//   (row V4), and on the line through both squares the attacker's stone adds no defender Threat
//   through the defender's square (row V5; it can add some elsewhere);
// - append counts a copy of a defender's Threat already in the list but does not keep it: the
//   defender's records are read only by their squares and as a set (row V8);
// - findVcfWithin remembers the answer for a position and attacker (row V11);
// - searchRememberedNode remembers a node below the root under everything its answer depends
//   on (nodeKey): the cells, the defender's Threats in the list (for the counter-four test),
//   and the records after the Threat played above it that can still be played or completed, in
//   list order (row V9). A node only reads a record through its key (two squares and an owner)
//   and the cells, and a record that can no longer be played never can again, since trial
//   stones only fill cells (row V2);
// - searchRememberedNode fails a node whose sequence a failed node's contains (row V10).
// The reference's used mark has no counterpart here: it changes no answer (row V6).
//
// When two orders of the same tries meet (row V9). They reach the same cells, but each try appends
// its walks at the end of the list, so the records after the last Threat played come in
// another order, and a record that one order leaves behind (its last copy before the Threat
// played) the other may still have ahead. The reference's answer depends on that: a node can
// play a record only past the one played above it, and a win that needs a record left behind
// is not found. So a node reached by another order has the same answer when its playable
// records come in the same sequence, and the key asks no more than that. It also counts a run
// of copies of one key once (other records between the copies may be unplayable): playing
// the first copy of the run or a later one leaves the same records ahead once the played
// squares are filled, and playing any other record keeps either all of the run or none of it,
// so the node with one copy has the same tries, each leading to the same node, as the one
// with the run. Start-up lists hold every line once per stone on it, so such runs are common
// and different start-up positions of the last Threat played meet in one entry.
//
// One order can still settle another (row V10). With the same cells and defender's Threats, a node
// whose playable records form a subsequence of another node's cannot win where that one
// fails: each of its tries is a try of the other (at the record it is matched to), leads to
// the same cells, appended records and counter-four test, and leaves a subsequence of the
// records the other's try leaves ahead, so by induction every win of the smaller node is a
// win of the larger. Failed nodes are therefore kept with their sequences, and a node whose
// sequence is contained in a kept one's, under the same cells and defender's Threats, fails
// without a search. Orders that start from different places in the start-up list or append
// the same walks around each other reach such nested sequences far more often than equal
// ones. Nodes of one record are neither kept nor looked for: trying it costs less.
#include "search/vcf.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "eval/checks.h"
#include "eval/lines.h"
#include "search/threat_walk.h"

namespace quintet {
namespace {

// Random keys for Threats, one table per independent state key.
struct ThreatKeys {
    uint64_t key[2][kThreatKeyCount];
};

constexpr ThreatKeys makeThreatKeys() {
    ThreatKeys keys{};
    uint64_t state[2] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < kThreatKeyCount; ++i) keys.key[k][i] = splitMix64(state[k]);
    }
    return keys;
}

constexpr ThreatKeys kThreatKeys = makeThreatKeys();

// The steps from a Threat's first square to its second, by direction.
constexpr int kSteps[4] = {1, kBoardSize, kBoardSize + 1, -(kBoardSize - 1)};

struct StepCodes {
    int8_t code[161];  // indexed by second - first + 76
};

constexpr StepCodes makeStepCodes() {
    StepCodes codes{};
    for (int d = 0; d < 4; ++d) {
        for (int distance = 1; distance <= 4; ++distance) {
            codes.code[kSteps[d] * distance + 76] = static_cast<int8_t>(d * 4 + distance - 1);
        }
    }
    return codes;
}

constexpr StepCodes kStepCodes = makeStepCodes();

int threatKey(int first, int second, Colour owner) {
    return ((first * 16 + kStepCodes.code[second - first + 76]) << 1) | (owner - 1);
}

void toggleDefenderKey(VcfSolver& s, int key) {
    s.defenderKeys[0] ^= kThreatKeys.key[0][key];
    s.defenderKeys[1] ^= kThreatKeys.key[1][key];
}

// The squares and owner of the Threat with this key, as threatKey builds it.
constexpr int firstOfKey(int key) {
    return key >> 5;
}
constexpr int secondOfKey(int key) {
    int step = key >> 1 & 15;
    return firstOfKey(key) + kSteps[step >> 2] * ((step & 3) + 1);
}
constexpr Colour ownerOfKey(int key) {
    return (key & 1) + 1;
}

// The record of each key, made at compile time (75 KiB): appending copies it.
struct KeyedThreats {
    Threat threat[kThreatKeyCount];
};

constexpr KeyedThreats makeKeyedThreats() {
    KeyedThreats keyed{};
    for (int key = 0; key < kThreatKeyCount; ++key) {
        int first = firstOfKey(key), second = secondOfKey(key);
        if (second < 0 || second >= kCellCount) continue;  // no Threat has this key
        keyed.threat[key] = {static_cast<int8_t>(first / kBoardSize),
                             static_cast<int8_t>(first % kBoardSize),
                             static_cast<int8_t>(second / kBoardSize),
                             static_cast<int8_t>(second % kBoardSize),
                             0,
                             static_cast<int8_t>(ownerOfKey(key))};
    }
    return keyed;
}

constexpr KeyedThreats kKeyedThreats = makeKeyedThreats();

// Links a place back in between the two places its own links name.
void linkLive(VcfSolver& s, int place) {
    s.nextLive[s.previousLive[place]] = static_cast<int16_t>(place);
    s.previousLive[s.nextLive[place]] = static_cast<int16_t>(place);
}

// Takes a place out from between its neighbours; its own links stay.
void unlinkLive(VcfSolver& s, int place) {
    s.nextLive[s.previousLive[place]] = s.nextLive[place];
    s.previousLive[s.nextLive[place]] = s.previousLive[place];
}

void append(VcfSolver& s, int key) {
    QUINTET_ASSERT(key >= 0 && key < kThreatKeyCount);
    ++s.counters.threatRecords;
    --s.recordsLeft;
    int first = firstOfKey(key), second = secondOfKey(key);
    bool defenders = ownerOfKey(key) == s.defender;
    // A copy of a defender's record already in the list is not kept: the defender's records are
    // read only by their squares (the counter-four test, the free-fours proof) and as a set (the
    // keys of nodes), and a copy changes none of them. It is still counted, as the reference
    // appends it.
    if (defenders && s.latestOfKey[key] != kNoRecord) return;
    QUINTET_ASSERT(s.list.count < kThreatListCapacity);
    int n = s.list.count++;
    s.keyOf[n] = key;
    s.previousCopy[n] = s.latestOfKey[key];
    s.latestOfKey[key] = n;
    if (!defenders) {
        QUINTET_ASSERT(s.attackerCount < kThreatListCapacity);
        int place = s.attackerCount++;
        int copy = s.previousCopy[n];
        s.attackerPlace[n] = static_cast<int16_t>(place);
        s.attackerRecords[place] = {
            static_cast<int16_t>(key), static_cast<int16_t>(first), static_cast<int16_t>(second),
            copy == kNoRecord ? static_cast<int16_t>(kNoRecord) : s.attackerPlace[copy]};
        s.previousLive[place] = s.previousLive[kLiveEnd];
        s.nextLive[place] = kLiveEnd;
        linkLive(s, place);
    } else {
        toggleDefenderKey(s, key);
        s.nextThroughFirst[n] = s.latestThroughCell[first];
        s.nextThroughSecond[n] = s.latestThroughCell[second];
        s.latestThroughCell[first] = n;
        s.latestThroughCell[second] = n;
    }
}

// Drops the records from `count` on, undoing their bookkeeping newest first.
void truncate(VcfSolver& s, int count) {
    for (int n = s.list.count - 1; n >= count; --n) {
        int key = s.keyOf[n];
        s.latestOfKey[key] = s.previousCopy[n];
        if (ownerOfKey(key) != s.defender) {
            // The newest record is the last live one: the nodes below it have returned.
            unlinkLive(s, --s.attackerCount);
        } else {
            toggleDefenderKey(s, key);
            s.latestThroughCell[firstOfKey(key)] = s.nextThroughFirst[n];
            s.latestThroughCell[secondOfKey(key)] = s.nextThroughSecond[n];
        }
    }
    s.list.count = count;
}

void setTrialCell(VcfSolver& s, int cell, Colour colour) {
    QUINTET_ASSERT(cell >= 0 && cell < kCellCount && colour >= 0 && colour <= 2);
    // A trial stone only fills an empty cell, and its take-back only empties it.
    QUINTET_ASSERT((s.cells[cell] == 0) != (colour == 0));
    int old = s.cells[cell];
    s.cellsKey[0] ^= cellHashKey(old, cell) ^ cellHashKey(colour, cell);
    s.cellsKey[1] ^= cellCheckKey(old, cell) ^ cellCheckKey(colour, cell);
    int change = old ^ colour;
    s.cells[cell] = static_cast<int8_t>(colour);
    for (int d = 0; d < kDirectionCount; ++d) {
        s.lineCodes[kLines.line[cell][d]] ^= static_cast<uint64_t>(change)
                                             << (2 * kLines.position[cell][d]);
    }
}

uint64_t walkKey(int lineIndex, uint64_t codes) {
    return (static_cast<uint64_t>(lineIndex + 1) << 48) | codes;
}

LineWalk& walkSlot(VcfSolver& s, uint64_t key) {
    uint64_t slot = (key * 0x9E3779B97F4A7C15ull) >> (64 - kWalkCacheBits);
    QUINTET_ASSERT(slot < std::size(s.walks));
    return s.walks[slot];
}

// Starts loading the walks of the four lines through `cell` as they will be once `colour` is
// placed there, so that their cache misses overlap (x0.98 on the solver's slowest self-play
// positions).
void prefetchWalks(VcfSolver& s, int cell, Colour colour) {
    for (int d = 0; d < kDirectionCount; ++d) {
        int lineIndex = kLines.line[cell][d];
        uint64_t codes = s.lineCodes[lineIndex] ^ (static_cast<uint64_t>(s.cells[cell] ^ colour)
                                                   << (2 * kLines.position[cell][d]));
        __builtin_prefetch(&walkSlot(s, walkKey(lineIndex, codes)));
    }
}

// Most look-ups find their walk, so the walk itself is kept out of the look-up's way.
[[gnu::noinline]] void fillWalk(VcfSolver& s, LineWalk& walk, uint64_t key, int cell,
                                int direction) {
    walk.key = key;
    walk.count = 0;
    LineGeometry line = lineThrough(cell / kBoardSize, cell % kBoardSize, direction);
    walkLineThreats(s.cells, line.x0, line.y0, line.dx, line.dy, line.count,
                    [&](int first, int second, Colour owner) {
                        QUINTET_ASSERT(walk.count < kThreatsPerLineWalk);
                        walk.threats[walk.count++] =
                            static_cast<int16_t>(threatKey(first, second, owner));
                    });
}

const LineWalk& walkOfLine(VcfSolver& s, int cell, int direction) {
    int lineIndex = kLines.line[cell][direction];
    uint64_t key = walkKey(lineIndex, s.lineCodes[lineIndex]);
    LineWalk& walk = walkSlot(s, key);
    if (walk.key != key) fillWalk(s, walk, key, cell, direction);
    return walk;
}

// Most of a try's eight lines list no Threat: their look-ups, inlined into the try, no longer
// pay for the registers that the appends need (an eighth of the solver's instructions went in
// that call's entry and exit).
[[gnu::noinline]] void appendWalk(VcfSolver& s, const LineWalk& walk) {
    for (int k = 0; k < walk.count; ++k) append(s, walk.threats[k]);
}

inline void collectLine(VcfSolver& s, int cell, int direction) {
    const LineWalk& walk = walkOfLine(s, cell, direction);
    if (walk.count != 0) appendWalk(s, walk);
}

void placeAndCollect(VcfSolver& s, int cell, Colour colour) {
    setTrialCell(s, cell, colour);
    for (int direction = 0; direction < kDirectionCount; ++direction)
        collectLine(s, cell, direction);
}

// The defender's stone on `cell` completes a four of one of its Threats through that cell.
bool defenderMadeFour(const VcfSolver& s, int cell) {
    for (int n = s.latestThroughCell[cell]; n != kNoRecord;) {
        int first = firstOfKey(s.keyOf[n]);
        int other = first == cell ? secondOfKey(s.keyOf[n]) : first;
        if (s.cells[other] == 0) return true;
        n = first == cell ? s.nextThroughFirst[n] : s.nextThroughSecond[n];
    }
    return false;
}

// The place of the first live attacker record after the place `last`, itself a live one or
// -1; kLiveEnd for none.
int firstLiveAfter(const VcfSolver& s, int last) {
    return s.nextLive[last < 0 ? kLiveEnd : last];
}

void takeOut(VcfSolver& s, int place) {
    QUINTET_ASSERT(s.takenOutCount < kThreatListCapacity);
    unlinkLive(s, place);
    s.takenOut[s.takenOutCount++] = static_cast<int16_t>(place);
}

// Puts back the records taken out since `count` were, newest first.
void putBack(VcfSolver& s, int count) {
    while (s.takenOutCount > count) linkLive(s, s.takenOut[--s.takenOutCount]);
}

constexpr uint64_t kRingMask = (uint64_t{1} << kFailedRingBits) - 1;

// The key of a node: the cells, the defender's Threats, and the attacker's records after
// the one at `lastPlace` (tried above the node) that can still be played or completed, in
// list order, each run of copies of one key once. That sequence is also written to the ring from
// its end on (its first kLongestKeptSequence keys); the result is its length. The others are taken
// out of the live records.
int nodeKey(VcfSolver& s, Colour attacker, int lastPlace, uint64_t key[2]) {
    key[0] = s.cellsKey[0] ^ s.defenderKeys[0] ^ static_cast<uint64_t>(attacker);
    key[1] = s.cellsKey[1] ^ s.defenderKeys[1] ^ static_cast<uint64_t>(attacker);
    int length = 0;
    int previous = -1;
    for (int k = firstLiveAfter(s, lastPlace); k != kLiveEnd; k = s.nextLive[k]) {
        const AttackerRecord& record = s.attackerRecords[k];
        int first = s.cells[record.first];
        int second = s.cells[record.second];
        bool playable = (first == 0 || first == attacker) && (second == 0 || second == attacker) &&
                        first + second != 2 * attacker;
        // Neither a record that cannot be played nor a copy that follows another of its key with
        // no live record between (a run) is tried at this node or below: the first copy of the
        // run is tried in its stead here, and each try leaves the run whole ahead (where the
        // first copy is tried again in its stead), behind, or filled (the try of the first).
        if (!playable || record.key == previous) {
            takeOut(s, k);
            continue;
        }
        previous = record.key;
        key[0] = key[0] * 0x100000001B3ull + kThreatKeys.key[0][previous];
        key[1] = key[1] * 0xC6A4A7935BD1E995ull + kThreatKeys.key[1][previous];
        if (length < kLongestKeptSequence) {
            s.ring[(s.ringEnd + length) & kRingMask] = static_cast<int16_t>(previous);
        }
        ++length;
    }
    return length;
}

// Whether the sequence just written at the ring's end, of `length` keys, is a subsequence of
// the `outerLength` keys that outerKey(i) gives.
template <typename OuterKey>
bool containedIn(const VcfSolver& s, int length, int outerLength, OuterKey&& outerKey) {
    int matched = 0;
    // Stops as soon as the outer keys left are fewer than the keys still to match.
    for (int i = 0; matched < length && outerLength - i >= length - matched; ++i) {
        if (outerKey(i) == s.ring[(s.ringEnd + matched) & kRingMask]) ++matched;
    }
    return matched == length;
}

bool stillInRing(const VcfSolver& s, uint64_t start) {
    return s.ringEnd - start + kLongestKeptSequence <= (uint64_t{1} << kFailedRingBits);
}

// Blocks are written in turn, so block `number` is still in its slot while fewer than the slot
// count have been written after it; it is read only in the game that wrote it.
bool stillKept(const VcfSolver& s, uint64_t number) {
    return number > s.failedBeforeGame &&
           s.failedWritten - number < (uint64_t{1} << kFailedBlockBits);
}

// The slot of block `number`.
uint64_t failedSlot(uint64_t number) {
    return number & ((uint64_t{1} << kFailedBlockBits) - 1);
}

// The full number of a block from the low half that a link keeps: the latest such number. A
// wrong one after 2^32 blocks only makes the walk read another block, whose key it checks.
uint64_t olderNumber(const VcfSolver& s, uint32_t low) {
    return low == 0 ? 0 : s.failedWritten - static_cast<uint32_t>(s.failedWritten - low);
}

bool ofPosition(const FailedBlock& block, const uint64_t position[2]) {
    return block.key == position[0] && block.check == static_cast<uint32_t>(position[1]);
}

// The start in the ring of a long sequence, from the low 48 bits that it keeps: the latest
// such start. A block lives while fewer than 2^18 blocks are written after it; in that time
// fewer than 2^22 sequences (six to each block alive or written) of at most 2^10 keys are
// kept, so the ring has grown by less than 2^48 since.
uint64_t longStart(const VcfSolver& s, const FailedSequence& sequence) {
    constexpr uint64_t kLow48 = (uint64_t{1} << 48) - 1;
    uint64_t low = static_cast<uint64_t>(static_cast<uint16_t>(sequence.words[1])) |
                   static_cast<uint64_t>(static_cast<uint16_t>(sequence.words[2])) << 16 |
                   static_cast<uint64_t>(static_cast<uint16_t>(sequence.words[3])) << 32;
    return s.ringEnd - ((s.ringEnd - low) & kLow48);
}

bool containsLatestSequence(const VcfSolver& s, const FailedSequence& sequence, int length) {
    if (sequence.words[0] >= 0) {
        int outerLength = kKeysInSequence;
        while (sequence.words[outerLength - 1] == kNoKey) --outerLength;
        return containedIn(s, length, outerLength, [&](int i) { return sequence.words[i]; });
    }
    uint64_t start = longStart(s, sequence);
    if (!stillInRing(s, start)) return false;
    return containedIn(s, length, -sequence.words[0],
                       [&](int i) { return s.ring[(start + i) & kRingMask]; });
}

// Whether a failed node with this position key holds a sequence that contains the one just
// written at the ring's end.
bool containedInFailed(const VcfSolver& s, const uint64_t position[2], int bucket, int length) {
    uint64_t number = s.newestFailed[bucket];
    for (int walked = 0; walked < kLongestFailedWalk && stillKept(s, number); ++walked) {
        const FailedBlock& block = s.failed[failedSlot(number)];
        if (ofPosition(block, position)) {
            for (int k = kSequencesInBlock - 1; k >= 0; --k) {
                const FailedSequence& sequence = block.sequences[k];
                if (sequence.words[0] != kNoKey && containsLatestSequence(s, sequence, length)) {
                    return true;
                }
            }
        }
        number = olderNumber(s, block.older);
    }
    return false;
}

// Keeps a failed node: a sequence of up to kKeysInSequence keys from `keys`, a longer one
// left in the ring at `start`.
void keepFailed(VcfSolver& s, const uint64_t position[2], int bucket, int length,
                const int16_t* keys, uint64_t start) {
    FailedSequence sequence;
    if (length <= kKeysInSequence) {
        for (int i = 0; i < kKeysInSequence; ++i) sequence.words[i] = i < length ? keys[i] : kNoKey;
    } else {
        sequence.words[0] = static_cast<int16_t>(-length);
        for (int i = 1; i < kKeysInSequence; ++i) {
            sequence.words[i] =
                static_cast<int16_t>(static_cast<uint16_t>(start >> (16 * (i - 1))));
        }
    }
    uint64_t newest = s.newestFailed[bucket];
    if (stillKept(s, newest)) {
        FailedBlock& block = s.failed[failedSlot(newest)];
        if (ofPosition(block, position)) {
            for (FailedSequence& slot : block.sequences) {
                if (slot.words[0] == kNoKey) {
                    slot = sequence;
                    return;
                }
            }
        }
    }
    uint64_t number = ++s.failedWritten;
    FailedBlock& block = s.failed[failedSlot(number)];
    block.key = position[0];
    block.check = static_cast<uint32_t>(position[1]);
    block.older = static_cast<uint32_t>(newest);
    block.sequences[0] = sequence;
    for (int k = 1; k < kSequencesInBlock; ++k) block.sequences[k].words[0] = kNoKey;
    s.newestFailed[bucket] = number;
}

bool searchVcfNode(VcfSolver& s, Colour attacker, Move* move, int lastPlace);

// A node below the root: its answer alone matters, so it can be remembered. The records it
// finds unplayable stay taken out until the caller puts them back.
bool searchRememberedNode(VcfSolver& s, Colour attacker, int lastPlace) {
    uint64_t position[2] = {s.cellsKey[0] ^ s.defenderKeys[0] ^ static_cast<uint64_t>(attacker),
                            s.cellsKey[1] ^ s.defenderKeys[1] ^ static_cast<uint64_t>(attacker)};
    int bucket = static_cast<int>(position[0] >> (64 - kFailedBucketBits));
    __builtin_prefetch(&s.newestFailed[bucket]);  // loads while the sequence is read
    uint64_t key[2];
    int length = nodeKey(s, attacker, lastPlace, key);
    // With no record left to play the walk tries nothing. Most nodes of a failing search end
    // there, and remembering them would only push useful entries out of the tables.
    if (length == 0) return false;
    NodeEntry& entry = s.nodes[key[0] >> (64 - kNodeMemoBits)];
    if (entry.result >= 0 && entry.key == key[0] && entry.check == static_cast<uint32_t>(key[1]) &&
        entry.game == static_cast<uint16_t>(s.game)) {
        return entry.result == 1;
    }

    // A single record is met in many failed sequences of the position, so finding one costs
    // a walk of its blocks, more than the two tries that it would spare.
    bool kept = length > 1 && length <= kLongestKeptSequence;
    if (kept && containedInFailed(s, position, bucket, length)) return false;
    // The nodes below write their sequences after this one: a long one stays in the ring, a
    // short one is put aside.
    int16_t keys[kKeysInSequence];
    uint64_t start = s.ringEnd;
    if (length > kKeysInSequence) {
        if (kept) s.ringEnd += static_cast<uint64_t>(length);
    } else {
        for (int i = 0; i < length; ++i) keys[i] = s.ring[(start + i) & kRingMask];
    }

    bool result = searchVcfNode(s, attacker, nullptr, lastPlace);
    // A stopped node has no answer; the nodes below it that finished keep theirs.
    if (s.stopped) return false;
    NodeEntry& slot = s.nodes[key[0] >> (64 - kNodeMemoBits)];
    slot = {key[0], static_cast<uint32_t>(key[1]), static_cast<int8_t>(result),
            static_cast<uint16_t>(s.game)};
    if (!result && kept && (length <= kKeysInSequence || stillInRing(s, start))) {
        keepFailed(s, position, bucket, length, keys, start);
    }
    return result;
}

bool searchVcfNode(VcfSolver& s, Colour attacker, Move* move, int lastPlace) {
    Colour defender = opponent(attacker);
    for (int k = firstLiveAfter(s, lastPlace); k != kLiveEnd; k = s.nextLive[k]) {
        const AttackerRecord& record = s.attackerRecords[k];
        // A copy of a record tried before at this node is not tried again. (The records that
        // the nodes above are trying all come before this node's.)
        if (record.previousCopy > lastPlace) continue;
        // A live record's squares are both empty, or one of them is the attacker's (row V16).
        for (int order = 0; order < 2; ++order) {
            int a = order == 0 ? record.first : record.second;
            int b = order == 0 ? record.second : record.first;
            if (s.cells[a] != 0) continue;
            if (s.cells[b] == attacker) {
                if (move) *move = {a / kBoardSize, a % kBoardSize, attacker};
                return true;
            }

            if (s.recordsLeft <= 0) {
                s.stopped = true;
                return false;
            }
            setTrialCell(s, a, attacker);
            // The counter-four test comes before the try's walks, which would list no defender
            // Threat through b that the list lacks: every line's walk is in the list (row V3),
            // and the attacker's stone adds no defender Threat through b to its line (row V5),
            // though it can add some elsewhere, which cannot fail the test (row V4). A try that
            // it ends appends nothing (a fifth of the tries on crowded boards).
            if (defenderMadeFour(s, b)) {
                setTrialCell(s, a, 0);
                continue;
            }
            int savedCount = s.list.count;
            // placeAndCollect, with the eight walks loaded before the first is read (prefetched
            // before the attacker's stone is set, the try took 1.09 times as long).
            prefetchWalks(s, a, attacker);
            prefetchWalks(s, b, defender);
            for (int direction = 0; direction < kDirectionCount; ++direction)
                collectLine(s, a, direction);
            placeAndCollect(s, b, defender);
            int takenOut = s.takenOutCount;
            bool won = searchRememberedNode(s, attacker, k);
            putBack(s, takenOut);
            setTrialCell(s, a, 0);
            setTrialCell(s, b, 0);
            truncate(s, savedCount);
            if (s.stopped) return false;
            if (won) {
                if (move) *move = {a / kBoardSize, a % kBoardSize, attacker};
                return true;
            }
        }
    }
    return false;
}

// Every stone's four lines, as the reference start-up walks them.
void collectStartingThreats(VcfSolver& s) {
    std::memset(s.lineCodes, 0, sizeof s.lineCodes);
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (int d = 0; d < kDirectionCount; ++d) {
            s.lineCodes[kLines.line[cell][d]] |= static_cast<uint64_t>(s.cells[cell])
                                                 << (2 * kLines.position[cell][d]);
        }
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (s.cells[cell] <= 0) continue;
        for (int direction = 0; direction < kDirectionCount; ++direction)
            collectLine(s, cell, direction);
    }
}

// The records of the start-up list, which the solver keeps as keys alone.
const Threat* startingThreats(VcfSolver& s) {
    for (int n = 0; n < s.list.count; ++n) s.list.threats[n] = kKeyedThreats.threat[s.keyOf[n]];
    return s.list.threats;
}

// The attacker's Threats in the start-up list, each counted once.
int distinctThreats(const VcfSolver& s) {
    int count = 0;
    for (int k = 0; k < s.attackerCount; ++k)
        count += s.attackerRecords[k].previousCopy == kNoRecord;
    return count;
}

}  // namespace

VcfAnswer findVcfWithin(VcfSolver& s, Position& position, Colour attacker, Move* move,
                        int64_t records) {
    QUINTET_ASSERT(attacker == 1 || attacker == 2);
    ++s.counters.vcfCalls;
    MemoEntry& memo = s.memo[position.hash >> (64 - kMemoBits)];
    if (memo.attacker == attacker && memo.hash == position.hash && memo.check == position.check &&
        memo.game == s.game) {
        if (memo.result == 1 && move) *move = {memo.x, memo.y, attacker};
        return memo.result == 1 ? VcfAnswer::Wins : VcfAnswer::None;
    }
    s.stopped = false;
    int64_t recordsBefore = s.counters.threatRecords;

    bool result = false;
    Move first{};
    if (!defenderCanCompleteFive(position, opponent(attacker))) {
        s.defender = opponent(attacker);
        s.cells = position.cells;
        s.list.count = 0;
        s.attackerCount = 0;
        collectStartingThreats(s);
        int64_t cap = s.hooks ? s.hooks->recordCap : kNoRecordLimit;
        s.recordsLeft = std::min(records, cap);
        s.cellsKey[0] = position.hash;
        s.cellsKey[1] = position.check;
        if (distinctThreats(s) < kFewestThreatsForProof ||
            freeFoursMayWin(s.freeFours, position.cells, attacker, startingThreats(s),
                            s.list.count)) {
            result = searchVcfNode(s, attacker, &first, -1);
        }
        truncate(s, 0);
        // Every trial stone has been taken back: the cells are still those of the evaluation.
        QUINTET_ASSERT(s.cellsKey[0] == position.hash && s.cellsKey[1] == position.check);
        QUINTET_ASSERT(cellsMatchLineCodes(position));
        // And every record with its bookkeeping: the next call starts from an empty list.
        QUINTET_ASSERT(s.attackerCount == 0 && s.takenOutCount == 0 && s.defenderKeys[0] == 0);
        if (s.stopped) {
            if (s.hooks && cap < records) ++s.hooks->cappedCalls;
            return VcfAnswer::Unknown;
        }
    }
    memo = {position.hash,
            position.check,
            static_cast<int8_t>(attacker),
            static_cast<int8_t>(result),
            static_cast<int8_t>(first.x),
            static_cast<int8_t>(first.y),
            s.game};
    if (s.hooks && s.hooks->vcfObserver.answered) {
        s.hooks->vcfObserver.answered(s.hooks->vcfObserver.context, position.cells, attacker,
                                      result, s.counters.threatRecords - recordsBefore);
    }
    if (result && move) *move = first;
    return result ? VcfAnswer::Wins : VcfAnswer::None;
}

bool findVcf(VcfSolver& s, Position& position, Colour attacker, Move* move) {
    return findVcfWithin(s, position, attacker, move, kNoRecordLimit) == VcfAnswer::Wins;
}

void clearVcfSolver(VcfSolver& s) {
    std::memset(s.latestOfKey, 0xFF, sizeof s.latestOfKey);
    std::memset(s.latestThroughCell, 0xFF, sizeof s.latestThroughCell);
    s.nextLive[kLiveEnd] = s.previousLive[kLiveEnd] = kLiveEnd;
    s.takenOutCount = 0;
    std::memset(s.memo, 0, sizeof s.memo);
    for (NodeEntry& entry : s.nodes) entry.result = -1;
    std::memset(s.newestFailed, 0, sizeof s.newestFailed);
    s.failedWritten = 0;
    s.failedBeforeGame = 0;
    s.ringEnd = 0;
    std::memset(s.walks, 0, sizeof s.walks);
    s.list.count = 0;
    s.attackerCount = 0;
    s.defenderKeys[0] = s.defenderKeys[1] = 0;
    clearFreeFours(s.freeFours);
    s.counters = {};
    s.recordsLeft = kNoRecordLimit;
    s.stopped = false;
    s.game = 0;
}

void startVcfGame(VcfSolver& s) {
    ++s.game;
    // A node entry keeps the low half of the number: when it comes round, the entries that
    // could be taken for this game's are wiped, and the memo's too when the whole number does.
    if (static_cast<uint16_t>(s.game) == 0) {
        for (NodeEntry& entry : s.nodes) entry.result = -1;
    }
    if (s.game == 0) std::memset(s.memo, 0, sizeof s.memo);
    s.failedBeforeGame = s.failedWritten;
}

}  // namespace quintet
