// The brain's search and the reference side by side on one Position, each with a generator of
// its own, as the differential tests compare them.
#pragma once

#include <memory>

#include "eval/position.h"
#include "reference/reference_search.h"
#include "search/search.h"

namespace quintet {

struct Searchers {
    Position position;
    LineEvaluationCache cache;
    RandomSource referenceRandom;
    RandomSource fastRandom;
    ReferenceSearch reference;
    Search fast;
    SearchHooks fastHooks;  // the brain's search's, whose budgets the tests may lower
};

// Allocated once, as an Engine is: the tables are far too large for the stack.
inline std::unique_ptr<Searchers> makeSearchers() {
    auto s = std::make_unique<Searchers>();
    clearPosition(s->position, &s->cache);
    s->reference.position = s->fast.position = &s->position;
    s->reference.random = &s->referenceRandom;
    s->fast.random = &s->fastRandom;
    clearSearch(s->fast);
    s->fast.vcf.hooks = &s->fastHooks;
    return s;
}

}  // namespace quintet
