// A linear congruential generator, modulo 2^32 by unsigned wrap-around.
#include "search/random_source.h"

namespace quintet {

int drawRandom(RandomSource& random) {
    random.state = random.state * 214013u + 2531011u;
    return static_cast<int>((random.state >> 16) & 0x7FFFu);
}

}  // namespace quintet
