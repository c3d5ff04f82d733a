// The hooks that tests, the bench program and the fuzz targets set in the brain's thinking:
// another search to answer an Engine's moves, the VCF solver's record budgets with the count of
// calls a budget stopped, and a watch on the solver's answers. The brain runs without hooks: the
// Engine's and the solver's hooks pointers stay null, and the values below are then the ones in
// force.
#pragma once

#include <cstdint>

#include "eval/board.h"
#include "search/search_common.h"

namespace quintet {

// Another search to answer the Engine's moves with: the tests and the fuzz targets install the
// reference search here to play whole games with it, or a watch around a search.
struct Thinker {
    bool (*think)(void* context, Move& move, int depth) = nullptr;
    void* context = nullptr;
};

// Told of every answer of a VCF solver call that its memo did not give and its record limit did
// not stop: the cells, the attacker, the answer and the Threat records the call appended. A
// measuring tool sets it, to put the long calls to other proofs.
struct VcfObserver {
    void (*answered)(void* context, const int8_t* cells, Colour attacker, bool wins,
                     int64_t records) = nullptr;
    void* context = nullptr;
};

struct SearchHooks {
    Thinker thinker;  // used instead of the Engine's own search when set
    // The records the solver may append past its start-up list before a reply that may make its
    // answer needless is searched first.
    int64_t vcfRecordsBeforeReply = kVcfRecordsBeforeReply;
    // The records that any one solver call may append past its start-up list before it stops
    // unanswered: lowered only in the replay of findings on which the solver would run for
    // minutes, where a call that stops is taken for one that finds no win.
    int64_t recordCap = kNoRecordLimit;
    int64_t cappedCalls = 0;  // the calls that recordCap stopped, whose answers may be wrong
    VcfObserver vcfObserver;
};

}  // namespace quintet
