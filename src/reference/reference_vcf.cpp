// The reference VCF solver: threat extraction from the window table and the search over Threats.
#include "reference/reference_vcf.h"

#include "eval/checks.h"
#include "eval/window_table.h"

namespace quintet {
namespace {

void appendThreat(ThreatList& list, int firstCell, int secondCell, Colour owner,
                  SearchCounters& counters) {
    QUINTET_ASSERT(list.count < kThreatListCapacity);
    Threat& threat = list.threats[list.count++];
    threat = {static_cast<int8_t>(firstCell / kBoardSize),
              static_cast<int8_t>(firstCell % kBoardSize),
              static_cast<int8_t>(secondCell / kBoardSize),
              static_cast<int8_t>(secondCell % kBoardSize),
              0,
              static_cast<int8_t>(owner)};
    ++counters.threatRecords;
}

// A Threat of the defender with one square taken by the defender and the other still empty.
bool defenderHasFour(const int8_t* cells, const ThreatList& list, Colour defender) {
    // Threats stay listed after their squares fill, so each is tested against the board as it
    // stands: with both squares empty it is not yet a four, and with one held by the attacker it
    // can no longer become a five.
    for (int t = 0; t < list.count; ++t) {
        const Threat& threat = list.threats[t];
        if (threat.owner != defender || threat.used) continue;
        int first = cells[cellIndex(threat.firstX, threat.firstY)];
        int second = cells[cellIndex(threat.secondX, threat.secondY)];
        if ((first == defender && second == 0) || (first == 0 && second == defender)) return true;
    }
    return false;
}

}  // namespace

void collectLineThreats(const int8_t* cells, int x0, int y0, int dx, int dy, int lineLength,
                        ThreatList& list, SearchCounters& counters) {
    walkLineThreats(cells, x0, y0, dx, dy, lineLength, [&](int first, int second, Colour owner) {
        appendThreat(list, first, second, owner, counters);
    });
}

// The stone goes down before its four lines are scanned, so that the pairs it creates are found.
// Pairs already listed are appended again, and undoing the stone and the list count is left to the
// caller.
void placeAndCollect(int8_t* cells, const Move& move, ThreatList& list, SearchCounters& counters) {
    cells[cellIndex(move.x, move.y)] = static_cast<int8_t>(move.colour);
    for (int direction = 0; direction < kDirectionCount; ++direction) {
        LineGeometry line = lineThrough(move.x, move.y, direction);
        collectLineThreats(cells, line.x0, line.y0, line.dx, line.dy, line.count, list, counters);
    }
}

// Each stone is rewritten with its own colour, which leaves the board unchanged. A line holding
// three stones is scanned three times, so its Threats are entered three times.
void collectStartUpThreats(int8_t* cells, ThreatList& list, SearchCounters& counters) {
    list.count = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            int stone = cells[cellIndex(x, y)];
            if (stone > 0) placeAndCollect(cells, {x, y, stone}, list, counters);
        }
    }
}

// Depth-first over the attacker's Threats: take one square, give the defender the other, and
// recurse. `move` receives only the first attack of the winning sequence, and stays untouched when
// the result is false.
bool searchVcf(int8_t* cells, Colour attacker, Move* move, ThreatList& list, int lastThreat,
               SearchCounters& counters) {
    Colour defender = opponent(attacker);
    // Each Threat is tried both ways round: i = 10 attacks on the first square of Threat 5, i = 11
    // on its second. Starting past lastThreat, a deeper call tries only later Threats, including
    // those just appended.
    for (int i = 2 * (lastThreat + 1); i < 2 * list.count; ++i) {
        int t = i / 2;
        Threat& threat = list.threats[t];
        if (threat.used || threat.owner != attacker) continue;
        bool firstIsAttack = i % 2 == 0;
        int ax = firstIsAttack ? threat.firstX : threat.secondX;
        int ay = firstIsAttack ? threat.firstY : threat.secondY;
        int bx = firstIsAttack ? threat.secondX : threat.firstX;
        int by = firstIsAttack ? threat.secondY : threat.firstY;
        int a = cellIndex(ax, ay);
        int b = cellIndex(bx, by);
        if (cells[a] != 0) continue;
        if (cells[b] == attacker) {
            if (move) *move = {ax, ay, attacker};
            return true;
        }
        if (cells[b] != 0) continue;

        int savedCount = list.count;
        placeAndCollect(cells, {ax, ay, attacker}, list, counters);
        threat.used = 1;
        placeAndCollect(cells, {bx, by, defender}, list, counters);
        bool result = false;
        // This waits until both stones are down, since the forced answer at b may itself give the
        // defender a four; the attack is then abandoned.
        if (!defenderHasFour(cells, list, defender)) {
            result = searchVcf(cells, attacker, nullptr, list, t, counters);
        }
        // Both squares were empty on entry, and the undo comes before the result is acted on, so a
        // win also leaves the board and list as they were.
        cells[a] = 0;
        cells[b] = 0;
        threat.used = 0;
        list.count = savedCount;
        if (result) {
            if (move) *move = {ax, ay, attacker};
            return true;
        }
    }
    return false;
}

// Stones are tried directly in position.cells, without setCell, so the Position's hash and scores
// do not follow them; this relies on searchVcf restoring every cell.
bool findVcfReference(ReferenceSearch& search, Colour attacker, Move* move) {
    Position& position = *search.position;
    ++search.counters.vcfCalls;
    if (defenderCanCompleteFive(position, opponent(attacker))) return false;
    ThreatList& list = search.threats;
    collectStartUpThreats(position.cells, list, search.counters);
    return searchVcf(position.cells, attacker, move, list, -1, search.counters);
}

}  // namespace quintet
