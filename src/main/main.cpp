// The brain's entry: one Engine, then the command loop on standard input and output. An Engine
// that cannot be allocated ends the brain with one line on standard error and exit status 1.
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "protocol/command_loop.h"
#include "protocol/engine.h"

int main() {
#ifdef _WIN32
    // Binary input, so that a Ctrl-Z byte is read like any other; the CR LF rule is ours.
    _setmode(_fileno(stdin), _O_BINARY);
#else
    // A manager that closed our output must not kill us: unwritable replies go unnoticed.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::unique_ptr<quintet::Engine> engine;
    try {
        engine = std::make_unique<quintet::Engine>();
    } catch (const std::bad_alloc&) {
        // Under a memory limit too small for the tables, a manager's user needs to read why the
        // brain is gone; an uncaught exception would abort with no word of what ran out.
        constexpr std::size_t kMebibyte = std::size_t{1} << 20;
        std::fprintf(stderr, "pbrain-quintet: cannot allocate the search tables (%zu MiB)\n",
                     (quintet::kEngineBytes + kMebibyte - 1) / kMebibyte);
        return 1;
    }
    quintet::Input input = quintet::inputFromFile(stdin);
    quintet::Output output{stdout, nullptr};
    return quintet::commandLoop(*engine, input, output);
}
