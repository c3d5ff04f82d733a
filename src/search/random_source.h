// The brain's one pseudo-random generator, written out so that every platform draws the same
// numbers; only the fallback move draws from it.
#pragma once

#include <cstdint>

namespace quintet {

struct RandomSource {
    uint32_t state = 1;  // the program-start state; nothing ever reseeds it
};

// Advances the state and returns a value from 0 to 32767.
int drawRandom(RandomSource& random);

}  // namespace quintet
