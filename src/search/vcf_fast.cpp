// The fast VCF solver. It walks the same Threat list in the same order as the literal one and
// differs only where the literal one provably repeats work:
// - a Threat whose identical copy (same squares, same owner) was already tried at the same
//   level is skipped: that earlier try saw a superset of the same continuations and failed;
// - the counter-four test looks only at the defender's Threats through the defender's new
//   stone, since the test passed for the whole list before the try;
// - the answer for a position and attacker is remembered.
#include <cstring>

#include "search/counters.h"
#include "search/threat_walk.h"
#include "search/vcf.h"

namespace quintet {
namespace {

// A Threat is identified by its first square, the step to its second square (one of four
// directions, one to four cells on) and its owner.
constexpr int kThreatKeyCount = kCellCount * 16 * 2;
constexpr int kNoRecord = -1;

// 2^15 remembered answers, replaced on collision; a hit is verified by the second key.
constexpr int kMemoBits = 15;

struct MemoEntry {
    uint64_t hash;
    uint64_t check;
    int8_t attacker;  // 0 for an unused entry
    int8_t result;
    int8_t x, y;
};

struct FastVcf {
    ThreatList list;
    int previousCopy[kThreatListCapacity];  // the latest earlier identical record, or kNoRecord
    int keyOf[kThreatListCapacity];
    int nextThroughFirst[kThreatListCapacity];  // defender's records, chained by square
    int nextThroughSecond[kThreatListCapacity];
    int latestOfKey[kThreatKeyCount];
    int latestThroughCell[kCellCount];
    int defender;
    int8_t* cells;
    MemoEntry memo[1 << kMemoBits];
};

// One solver state for the program: the search runs on one thread and never re-enters it.
FastVcf* gFast = nullptr;

FastVcf& fastVcf() {
    if (!gFast) {
        static FastVcf state;
        std::memset(state.latestOfKey, 0xFF, sizeof state.latestOfKey);
        std::memset(state.latestThroughCell, 0xFF, sizeof state.latestThroughCell);
        gFast = &state;
    }
    return *gFast;
}

struct StepCodes {
    int8_t code[161];  // indexed by second - first + 76
};

constexpr StepCodes makeStepCodes() {
    StepCodes codes{};
    const int steps[4] = {1, kBoardSize, kBoardSize + 1, -(kBoardSize - 1)};
    for (int d = 0; d < 4; ++d) {
        for (int distance = 1; distance <= 4; ++distance) {
            codes.code[steps[d] * distance + 76] = static_cast<int8_t>(d * 4 + distance - 1);
        }
    }
    return codes;
}

constexpr StepCodes kStepCodes = makeStepCodes();

int threatKey(int first, int second, int owner) {
    return ((first * 16 + kStepCodes.code[second - first + 76]) << 1) | (owner - 1);
}

void append(FastVcf& s, int first, int second, int owner) {
    int n = s.list.count++;
    s.list.threats[n] = {static_cast<int8_t>(first / kBoardSize),
                         static_cast<int8_t>(first % kBoardSize),
                         static_cast<int8_t>(second / kBoardSize),
                         static_cast<int8_t>(second % kBoardSize),
                         0,
                         static_cast<int8_t>(owner)};
    int key = threatKey(first, second, owner);
    s.keyOf[n] = key;
    s.previousCopy[n] = s.latestOfKey[key];
    s.latestOfKey[key] = n;
    if (owner == s.defender) {
        s.nextThroughFirst[n] = s.latestThroughCell[first];
        s.nextThroughSecond[n] = s.latestThroughCell[second];
        s.latestThroughCell[first] = n;
        s.latestThroughCell[second] = n;
    }
    ++gCounters.threatRecords;
}

// Drops the records from `count` on, undoing their bookkeeping newest first.
void truncate(FastVcf& s, int count) {
    for (int n = s.list.count - 1; n >= count; --n) {
        s.latestOfKey[s.keyOf[n]] = s.previousCopy[n];
        const Threat& threat = s.list.threats[n];
        if (threat.owner == s.defender) {
            s.latestThroughCell[cellIndex(threat.firstX, threat.firstY)] = s.nextThroughFirst[n];
            s.latestThroughCell[cellIndex(threat.secondX, threat.secondY)] = s.nextThroughSecond[n];
        }
    }
    s.list.count = count;
}

void collectLine(FastVcf& s, int x, int y, int direction) {
    LineGeometry line = lineThrough(x, y, direction);
    walkLineThreats(s.cells, line.x0, line.y0, line.dx, line.dy, line.count,
                    [&](int first, int second, int owner) { append(s, first, second, owner); });
}

void placeAndCollectFast(FastVcf& s, int cell, int colour) {
    s.cells[cell] = static_cast<int8_t>(colour);
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        collectLine(s, cell / kBoardSize, cell % kBoardSize, direction);
    }
}

// The defender's stone on `cell` completes a four of one of its Threats through that cell.
bool defenderMadeFour(const FastVcf& s, int cell) {
    for (int n = s.latestThroughCell[cell]; n != kNoRecord;) {
        const Threat& threat = s.list.threats[n];
        int first = cellIndex(threat.firstX, threat.firstY);
        int other = first == cell ? cellIndex(threat.secondX, threat.secondY) : first;
        if (s.cells[other] == 0) return true;
        n = first == cell ? s.nextThroughFirst[n] : s.nextThroughSecond[n];
    }
    return false;
}

int searchFast(FastVcf& s, int attacker, Move* move, int lastThreat) {
    int defender = 3 - attacker;
    for (int i = 2 * (lastThreat + 1); i < 2 * s.list.count; ++i) {
        int t = i / 2;
        Threat& threat = s.list.threats[t];
        if (threat.used || threat.owner != attacker || s.previousCopy[t] > lastThreat) {
            i |= 1;  // both orders of this Threat are skipped
            continue;
        }
        bool firstIsAttack = i % 2 == 0;
        int first = cellIndex(threat.firstX, threat.firstY);
        int second = cellIndex(threat.secondX, threat.secondY);
        int a = firstIsAttack ? first : second;
        int b = firstIsAttack ? second : first;
        if (s.cells[a] != 0) continue;
        if (s.cells[b] == attacker) {
            if (move) *move = {a / kBoardSize, a % kBoardSize, attacker};
            return 1;
        }
        if (s.cells[b] != 0) continue;

        int savedCount = s.list.count;
        placeAndCollectFast(s, a, attacker);
        threat.used = 1;
        placeAndCollectFast(s, b, defender);
        int result = defenderMadeFour(s, b) ? 0 : searchFast(s, attacker, nullptr, t);
        s.cells[a] = 0;
        s.cells[b] = 0;
        threat.used = 0;
        truncate(s, savedCount);
        if (result == 1) {
            if (move) *move = {a / kBoardSize, a % kBoardSize, attacker};
            return 1;
        }
    }
    return 0;
}

bool defenderCanCompleteFive(const Position& position, int defender) {
    const int8_t* levels = position.cellLevels[defender];
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (levels[cell] == MarkFive) return true;
    }
    return false;
}

// Every stone's four lines, as the literal start-up walks them; each line is walked once and
// its records copied for every further stone on it.
void collectStartingThreats(FastVcf& s) {
    struct LineRecords {
        int count;  // -1 until the line has been walked
        int first[kThreatsPerLineWalk], second[kThreatsPerLineWalk], owner[kThreatsPerLineWalk];
    };
    static LineRecords lines[120];
    for (LineRecords& line : lines) line.count = -1;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (s.cells[cell] <= 0) continue;
        for (int direction = 0; direction < kDirectionCount; ++direction) {
            LineGeometry geometry = lineThrough(cell / kBoardSize, cell % kBoardSize, direction);
            LineRecords& records = lines[geometry.lineIndex];
            if (records.count < 0) {
                records.count = 0;
                walkLineThreats(s.cells, geometry.x0, geometry.y0, geometry.dx, geometry.dy,
                                geometry.count, [&](int first, int second, int owner) {
                                    records.first[records.count] = first;
                                    records.second[records.count] = second;
                                    records.owner[records.count] = owner;
                                    ++records.count;
                                });
            }
            for (int k = 0; k < records.count; ++k) {
                append(s, records.first[k], records.second[k], records.owner[k]);
            }
        }
    }
}

}  // namespace

int findVcfFast(Position& position, int attacker, Move* move) {
    ++gCounters.vcfCalls;
    FastVcf& s = fastVcf();
    MemoEntry& memo = s.memo[position.hash >> (64 - kMemoBits)];
    if (memo.attacker == attacker && memo.hash == position.hash && memo.check == position.check) {
        if (memo.result == 1 && move) *move = {memo.x, memo.y, attacker};
        return memo.result;
    }

    int result = 0;
    Move first{};
    if (!defenderCanCompleteFive(position, 3 - attacker)) {
        s.defender = 3 - attacker;
        s.cells = position.cells;
        s.list.count = 0;
        collectStartingThreats(s);
        result = searchFast(s, attacker, &first, -1);
        truncate(s, 0);
    }
    memo = {position.hash,
            position.check,
            static_cast<int8_t>(attacker),
            static_cast<int8_t>(result),
            static_cast<int8_t>(first.x),
            static_cast<int8_t>(first.y)};
    if (result == 1 && move) *move = first;
    return result;
}

}  // namespace quintet
