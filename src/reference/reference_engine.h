// Plays an Engine's games with the reference search instead of the brain's own: for the tests,
// the bench program and the fuzz targets, which compare the two through the protocol.
#pragma once

#include "protocol/engine.h"
#include "reference/reference_search.h"

namespace quintet {

// The reference search works on the Engine's Position and generator from now on, through the
// Engine's hooks; `search` must outlive the Engine's use of it.
inline void useReferenceSearch(Engine& engine, ReferenceSearch& search) {
    search.position = &engine.position;
    search.random = &engine.random;
    search.engineHooks.thinker = {[](void* context, Move& move, int depth) {
                                      return thinkReference(*static_cast<ReferenceSearch*>(context),
                                                            move, depth);
                                  },
                                  &search};
    engine.hooks = &search.engineHooks;
}

}  // namespace quintet
