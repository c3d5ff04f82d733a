// The brain's entry: one Engine, then the command loop on standard input and output.
#include <csignal>
#include <cstdio>
#include <memory>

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
    auto engine = std::make_unique<quintet::Engine>();
    quintet::Input input = quintet::inputFromFile(stdin);
    quintet::Output output{stdout, nullptr};
    return quintet::commandLoop(*engine, input, output);
}
