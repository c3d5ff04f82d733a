// A quick proof that a colour cannot win by continuous fours, even in a game that is easier for
// it than the VCF solver's: the free-fours game, where the attacker may play the fours of its
// threat windows in any order and the defender only blocks. Where this game has no win, neither
// has the solver, and the solver's search (which tries the fours in every order that its list
// allows) can be skipped.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "search/threat_walk.h"

namespace quintet {

// The five-cell windows of the board's lines (not the eight-cell windows of the window table): 320
// along each of the two axes and 256 along each diagonal. A cell lies in at most five windows of
// each direction.
constexpr int kFiveWindowCount = 1152;
constexpr int kFiveWindowsThroughCell = 5 * kDirectionCount;

// A square of a Threat has at most 32 distinct other squares: one to four cells away on either
// side, along each of its four lines.
constexpr int kMostPartnersOfCell = 32;

// Where more windows than this may become threats, the proof gives up at once and answers "may
// win": the windows then reach across the board, and the search would not finish in its budget.
// The refutations met in the bench and hard suites had at most 19; the others mostly hundreds.
constexpr int kMostThreatWindows = 64;

// A search of the free-fours game gives up and answers "may win" once its states have looked at
// this many windows in all (each state looks at those of its part): the proof is worth having
// only where it is quick. The refutations met in the bench and hard suites took at most 92.
constexpr int kFreeFoursWorkBudget = 4000;

// 2^12 remembered states that have no win, 24 bytes each (96 KiB), replaced on collision; a hit
// must match both keys of the trial stones.
constexpr int kFreeFoursMemoBits = 12;

struct FreeFoursMemoEntry {
    uint64_t key[2];
    uint32_t generation;  // the search that wrote it; entries of earlier searches are stale
};

// The state of one proof, about 137 KiB; kept with the VCF solver and reused by every call.
struct FreeFours {
    int8_t cells[kCellCount];      // a copy of the board, with the trial stones of the search
    int8_t own[kFiveWindowCount];  // the attacker's stones in each window
    int8_t other[kFiveWindowCount];
    uint8_t fillable[kFiveWindowCount];  // bit k: the window's cell k may receive an attacker stone
    uint8_t mayBeThreat[kFiveWindowCount];
    uint8_t mayBeFour[kFiveWindowCount];
    uint8_t mayBeBlock[kCellCount];  // an empty cell of a window that may become a threat
    int16_t partner[kCellCount][kMostPartnersOfCell];  // the other squares of defender Threats
    int8_t partnerCount[kCellCount];
    int16_t pending[kFiveWindowCount];     // windows that first became possible threats, each once
    int16_t parent[kFiveWindowCount];      // the union-find forest of the components
    int16_t nextMember[kFiveWindowCount];  // the next window of the same component, or -1
    int16_t members[kFiveWindowCount];     // the windows of the component under search
    int memberCount;
    int work;  // the windows looked at so far
    uint32_t generation;
    FreeFoursMemoEntry memo[1 << kFreeFoursMemoBits];
};

// Empties the memo; required once before the first call.
void clearFreeFours(FreeFours& proof);

// False only when `attacker` has provably no win in the free-fours game on these cells, and so
// no win by continuous fours; true when it may have one. `records` are the solver's start-up
// list; a block on a square of one of the defender's makes a four there. The cells are not
// written.
bool freeFoursMayWin(FreeFours& proof, const int8_t* cells, Colour attacker, const Threat* records,
                     int recordCount);

}  // namespace quintet
