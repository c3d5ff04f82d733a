// What the brain's search and the reference search share: the search's constants, the value
// of a node seen from the side to move, the take-back of a trial stone and the work counters.
#pragma once

#include <cstdint>

#include "eval/checks.h"
#include "eval/position.h"

namespace quintet {

constexpr int kRootDepth = 6;
constexpr int kMinimumLevel = 1;
constexpr int kStartingBest = -99999;
// A move that leaves a total beyond this in magnitude ends its node at once (the five test). A
// five scores 10000, but six open fours reach 6000 without one, so the test is not a test for a
// five.
constexpr int kFiveThreshold = 5000;
constexpr int kWinThreshold = 5000;  // a move value beyond this wins
constexpr int kVcfLossValue = -10000;
constexpr int kVcfCheckDepth = 5;  // the opponent's VCF is asked at this depth and above
// The records the VCF solver may append past its start-up list before a reply that may make
// its answer needless is searched first: a few dozen tries, enough for the quick wins.
constexpr int64_t kVcfRecordsBeforeReply = 100;
constexpr int64_t kNoRecordLimit = int64_t{1} << 62;  // a record limit that no call reaches

// Work counters for the tests, the benchmarks, the bench program and the board page's figures;
// the search never reads them.
struct SearchCounters {
    int64_t negamaxNodes = 0;
    int64_t vcfCalls = 0;
    int64_t threatRecords = 0;  // Threat records appended by the VCF solver
};

// The total seen from the side to move: a leaf's value.
inline float sideValue(const Position& position, Colour colour) {
    return colour == 1 ? position.totalScore : -position.totalScore;
}

// Takes a trial stone back: its cell and the four lines through it return to their earlier state.
inline void takeBack(Position& position, const Move& move) {
    setCell(position, {move.x, move.y, 0});
    QUINTET_ASSERT(linesMismatch(position, cellIndex(move.x, move.y)) == nullptr);
}

}  // namespace quintet
