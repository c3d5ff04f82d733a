// Properties of one board line that the fast search's shortcuts rest on, each checked for one
// line content at a time with the product's own line scan; line_lemmas_test enumerates the
// short lines and samples the long ones, tools/line_lemma_check enumerates every content of
// every length. Rows V5 and S9 of docs/lemmas.md.
//
// The shape of a Threat (row V1): both squares of every Threat that a walk lists are empty and
// fill five consecutive cells with three of its owner's stones. The counter-four check below
// relies on it, and so checks it on every line it reads.
//
// The counter-four property (row V5). A try of the VCF solver puts the attacker's stone on
// square a and the defender's on square b of one of the attacker's Threats. The reference walks
// a's four lines with a filled and b still empty, then b's four lines with both filled, and
// abandons the try when any defender Threat in the list has one square of the defender and the
// other empty. The list already holds every line's walk of its current cells, and the test
// passed for it before the try, so only a defender Threat through b can fail it, and of the
// try's walks only those of a's lines can add one (the walks of b's lines see b filled, and a
// Threat's squares are empty). Of a's lines only the one through both squares holds b. So the
// solver, which looks only at the list's defender Threats through b, gives the reference's
// answer when, for every line content and every attacker Threat (a, b) on it:
//
//   every defender Threat through b that the walk lists with the attacker's stone on a, the
//   walk of the line without that stone lists too.
//
// The try's Threat (a, b) may come from an older walk of the line, so every pair is checked
// whose two empty cells fill five consecutive cells with three of the attacker's stones, which
// every Threat's squares do while both are empty (a property of the catalogue).
//
// The line drop (row S9). On a line whose cells hold no five and no open four, a stone on an
// empty cell lowers its own colour's score of the line (the line scan's sum, colour 1's
// patterns counted up and colour 2's down) by at most kMostLineDrop.
#pragma once

#include <cstdint>
#include <string>

#include "eval/board.h"
#include "eval/window_table.h"
#include "search/search.h"
#include "search/threat_walk.h"

namespace quintet {

// A line as the scans read it: codes[i] is position i, read by walkLineThreats as the cells
// (0, i) of a board, so the positions it reports are positions along the line.
struct LineContent {
    int8_t codes[kBoardSize];
    int length;
};
static_assert(cellIndex(0, kBoardSize - 1) == kBoardSize - 1, "cells (0, i) are positions i");

// An example line kept by a check: the first met in the order of `order`, which a run split
// among threads sets for each part it checks, so that it prints the same example every time.
struct Example {
    std::string text;
    uint64_t order = ~uint64_t{0};

    template <typename Describe>
    void offer(uint64_t at, Describe&& describe) {
        if (at >= order) return;
        order = at;
        text = describe();
    }
    void take(const Example& other) {
        if (other.order < order) *this = other;
    }
};

struct CounterFourTally {
    int64_t lines = 0;
    int64_t threats = 0;           // Threats listed by the walks without the stone
    int64_t malformedThreats = 0;  // of those, the ones whose squares are no pair of the owner's
    Example firstMalformed;
    int64_t tries = 0;         // (attacker, a, b) checked
    int64_t throughB = 0;      // defender Threats through b after the stone, each checked
    int64_t newElsewhere = 0;  // attacker stones that add a defender Threat through no b
    int64_t violations = 0;    // defender Threats through b that the walk before lacks
    Example firstViolation;    // the line with the try's a and b
    Example firstNewElsewhere;
    uint64_t order = 0;  // where the lines being checked come in the run, for the examples

    void add(const CounterFourTally& other) {
        lines += other.lines;
        threats += other.threats;
        malformedThreats += other.malformedThreats;
        firstMalformed.take(other.firstMalformed);
        tries += other.tries;
        throughB += other.throughB;
        newElsewhere += other.newElsewhere;
        violations += other.violations;
        firstViolation.take(other.firstViolation);
        firstNewElsewhere.take(other.firstNewElsewhere);
    }
};

// The line in the notation of the tests (X colour 1, O colour 2, - empty), then the try.
inline std::string describeTry(const LineContent& line, Colour attacker, int a, int b) {
    std::string text;
    for (int i = 0; i < line.length; ++i) text += "-XO"[line.codes[i]];
    return text + " attacker " + "XO"[attacker - 1] + " on " + std::to_string(a) +
           ", defender on " + std::to_string(b);
}

// Each owner's Threats of one walk, as bits: seconds[owner - 1][first] has bit `second` set.
struct WalkThreats {
    uint32_t seconds[2][kBoardSize];
};

inline void walkLine(const LineContent& line, WalkThreats& out) {
    for (auto& row : out.seconds) {
        for (uint32_t& bits : row) bits = 0;
    }
    walkLineThreats(line.codes, 0, 0, 0, 1, line.length, [&](int first, int second, Colour owner) {
        out.seconds[owner - 1][first] |= uint32_t{1} << second;
    });
}

// Checks every attacker Threat of both colours on one line; the line's codes are restored.
inline void checkCounterFour(LineContent& line, CounterFourTally& tally) {
    ++tally.lines;
    // squares[attacker - 1][a]: the cells b that make (a, b) a pair of the attacker's.
    uint32_t squares[2][kBoardSize] = {};
    bool any = false;
    for (int start = 0; start + 5 <= line.length; ++start) {
        int stones[3] = {}, empty[5], empties = 0;
        for (int i = start; i < start + 5; ++i) {
            int code = line.codes[i];
            ++stones[code];
            if (code == 0) empty[empties++] = i;
        }
        for (Colour attacker = 1; attacker <= 2; ++attacker) {
            if (stones[attacker] != 3 || empties != 2) continue;
            squares[attacker - 1][empty[0]] |= uint32_t{1} << empty[1];
            squares[attacker - 1][empty[1]] |= uint32_t{1} << empty[0];
            any = true;
        }
    }
    WalkThreats before, after;
    walkLine(line, before);
    // Every Threat the walk lists is such a pair of its owner's (row V1).
    for (Colour owner = 1; owner <= 2; ++owner) {
        for (int first = 0; first < line.length; ++first) {
            uint32_t listed = before.seconds[owner - 1][first];
            tally.threats += __builtin_popcount(listed);
            uint32_t malformed = listed & ~squares[owner - 1][first];
            if (malformed == 0) continue;
            tally.malformedThreats += __builtin_popcount(malformed);
            tally.firstMalformed.offer(tally.order, [&] {
                return describeTry(line, owner, first, __builtin_ctz(malformed));
            });
        }
    }
    if (!any) return;
    for (Colour attacker = 1; attacker <= 2; ++attacker) {
        Colour defender = opponent(attacker);
        const uint32_t* known = before.seconds[defender - 1];
        for (int a = 0; a < line.length; ++a) {
            uint32_t bs = squares[attacker - 1][a];
            if (bs == 0) continue;
            tally.tries += __builtin_popcount(bs);
            line.codes[a] = static_cast<int8_t>(attacker);
            walkLine(line, after);
            line.codes[a] = 0;
            const uint32_t* found = after.seconds[defender - 1];
            bool elsewhere = false;
            for (int first = 0; first < line.length; ++first) {
                for (uint32_t rest = found[first]; rest != 0; rest &= rest - 1) {
                    int second = __builtin_ctz(rest);
                    bool listed = (known[first] >> second & 1) != 0;
                    uint32_t through = bs & ((uint32_t{1} << first) | (uint32_t{1} << second));
                    if (through == 0) {
                        elsewhere = elsewhere || !listed;
                        continue;
                    }
                    tally.throughB += __builtin_popcount(through);
                    if (listed) continue;
                    tally.violations += __builtin_popcount(through);
                    tally.firstViolation.offer(tally.order, [&] {
                        return describeTry(line, attacker, a, __builtin_ctz(through));
                    });
                }
            }
            if (elsewhere) {
                ++tally.newElsewhere;
                tally.firstNewElsewhere.offer(
                    tally.order, [&] { return describeTry(line, attacker, a, __builtin_ctz(bs)); });
            }
        }
    }
}

struct LineDropTally {
    int64_t lines = 0;
    int64_t shapeLines = 0;  // lines holding a five or an open four, which the bound leaves out
    int64_t stones = 0;      // (cell, colour) checked
    int largestDrop = 0;
    Example largestAt;  // a stone that dropped its line by largestDrop
    int64_t violations = 0;
    Example firstViolation;
    uint64_t order = 0;  // as in CounterFourTally

    void add(const LineDropTally& other) {
        lines += other.lines;
        shapeLines += other.shapeLines;
        stones += other.stones;
        violations += other.violations;
        firstViolation.take(other.firstViolation);
        if (other.largestDrop > largestDrop) {
            largestDrop = other.largestDrop;
            largestAt = other.largestAt;
        } else if (other.largestDrop == largestDrop) {
            largestAt.take(other.largestAt);
        }
    }
};

// The line's score as the evaluation sums it: colour 1's counted patterns up, colour 2's down.
inline int lineScore(const LineContent& line) {
    int score = 0;
    scanLine(line.codes, line.length, [&](int, const Pattern& pattern, int id) {
        score += id > 0 ? pattern.score : -pattern.score;
    });
    return score;
}

// Five stones of one colour in a row, or four with an empty cell of the line at each end.
inline bool holdsFiveOrOpenFour(const LineContent& line) {
    for (Colour colour = 1; colour <= 2; ++colour) {
        for (int start = 0; start + 4 <= line.length; ++start) {
            bool four = true;
            for (int i = start; i < start + 4; ++i) four = four && line.codes[i] == colour;
            if (!four) continue;
            bool fiveAfter = start + 4 < line.length && line.codes[start + 4] == colour;
            bool openBefore = start > 0 && line.codes[start - 1] == 0;
            bool openAfter = start + 4 < line.length && line.codes[start + 4] == 0;
            if (fiveAfter || (openBefore && openAfter)) return true;
        }
    }
    return false;
}

inline std::string describeStone(const LineContent& line, Colour colour, int cell, int drop) {
    std::string text;
    for (int i = 0; i < line.length; ++i) text += "-XO"[line.codes[i]];
    return text + " " + "XO"[colour - 1] + " on " + std::to_string(cell) + " drops it by " +
           std::to_string(drop);
}

// Checks every stone of both colours on every empty cell of one line; the codes are restored.
inline void checkLineDrop(LineContent& line, LineDropTally& tally) {
    ++tally.lines;
    if (holdsFiveOrOpenFour(line)) {
        ++tally.shapeLines;
        return;
    }
    int before = lineScore(line);
    for (int cell = 0; cell < line.length; ++cell) {
        if (line.codes[cell] != 0) continue;
        for (Colour colour = 1; colour <= 2; ++colour) {
            line.codes[cell] = static_cast<int8_t>(colour);
            int after = lineScore(line);
            line.codes[cell] = 0;
            int drop = colour == 1 ? before - after : after - before;
            ++tally.stones;
            auto describe = [&] { return describeStone(line, colour, cell, drop); };
            if (drop > tally.largestDrop) {
                tally.largestDrop = drop;
                tally.largestAt = {};
            }
            if (drop == tally.largestDrop && drop > 0) tally.largestAt.offer(tally.order, describe);
            if (drop > kMostLineDrop) {
                ++tally.violations;
                tally.firstViolation.offer(tally.order, describe);
            }
        }
    }
}

// Sets the line to the content numbered `index` (position 0 the lowest base-3 digit).
inline void setContent(LineContent& line, int length, uint64_t index) {
    line.length = length;
    for (int i = 0; i < length; ++i, index /= 3) line.codes[i] = static_cast<int8_t>(index % 3);
}

// Steps positions 0 to `upTo` - 1 of the line to their next content in that numbering, the
// others kept; false, with those positions back at 0, after the last one.
inline bool nextContent(LineContent& line, int upTo) {
    for (int i = 0; i < upTo; ++i) {
        if (++line.codes[i] < 3) return true;
        line.codes[i] = 0;
    }
    return false;
}

}  // namespace quintet
