// Work counters of the search, for the benchmarks and the bench program; the search itself
// never reads them.
#pragma once

#include <cstdint>

namespace quintet {

struct SearchCounters {
    int64_t negamaxNodes = 0;
    int64_t vcfCalls = 0;
    int64_t threatRecords = 0;  // Threat records appended by the VCF solver
};

extern SearchCounters gCounters;

}  // namespace quintet
