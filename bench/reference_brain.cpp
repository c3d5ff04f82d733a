// The brain's command loop answered by the reference search at a root depth of the command
// line's choosing: what the board page's easier opponents (the same search, fewer plies) must
// reply, move for move, for the page's tests.
// Usage: quintet_reference_brain DEPTH   (1 to the brain's own depth; commands on stdin)
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "reference/reference_engine.h"

int main(int argc, char** argv) {
    int depth = argc == 2 ? std::atoi(argv[1]) : 0;
    if (depth < 1 || depth > quintet::kRootDepth) {
        std::fprintf(stderr, "usage: quintet_reference_brain DEPTH   (1 to %d)\n",
                     quintet::kRootDepth);
        return 2;
    }
    auto engine = std::make_unique<quintet::Engine>();
    auto search = std::make_unique<quintet::ReferenceSearch>();
    quintet::useReferenceSearch(*engine, *search);
    engine->searchDepth = depth;
    quintet::Input input = quintet::inputFromFile(stdin);
    quintet::Output output{stdout, nullptr};
    return quintet::commandLoop(*engine, input, output);
}
