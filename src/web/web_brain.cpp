// The WebAssembly module's entry points: the protocol's command loop on one Engine that lives as
// long as the module, fed the page's command lines and answering the brain's reply lines, and a
// read-only look at what the search weighed before the latest reply.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "search/candidates.h"
#include "search/search_common.h"
#include "search/vcf.h"

namespace {

// Room for a BOARD block of every cell with a margin, and for every candidate of a board; the
// buffers are reserved once, so a call that thinks allocates nothing.
constexpr std::size_t kTextCapacity = 16 * 1024;

struct WebBrain {
    quintet::Engine engine;
    std::string commands;
    std::string replies;
    // The analysis works on copies with a solver of its own, so the Engine's search state, and
    // with it every later reply, is what the native brain would have.
    quintet::Position before;
    quintet::MoveList candidates;
    quintet::VcfSolver solver;
    std::string thinking;

    WebBrain() {
        commands.reserve(kTextCapacity);
        replies.reserve(kTextCapacity);
        thinking.reserve(kTextCapacity);
        quintet::clearVcfSolver(solver);
    }
};

WebBrain& webBrain() {
    static std::unique_ptr<WebBrain> brain = std::make_unique<WebBrain>();
    return *brain;
}

void appendCell(std::string& text, int x, int y) {
    char cell[16];
    int length = std::snprintf(cell, sizeof cell, " %d,%d", x, y);
    text.append(cell, static_cast<std::size_t>(length));
}

}  // namespace

extern "C" {

// Builds the Engine and its tables, so that the first move is not slowed by them, and searches
// one middle game on an Engine of its own, thrown away after: a browser first runs a function
// as quickly compiled code and optimises it only once it has run a while, and this run gets
// the search optimised before the player's first move. The game's Engine, its generator
// included, is left as it was built.
EMSCRIPTEN_KEEPALIVE void quintet_start() {
    webBrain();
    constexpr char kMiddleGame[] =
        "BOARD\n"
        "8,11,1\n10,9,2\n11,8,1\n12,9,2\n12,13,1\n7,12,2\n9,9,1\n"
        "9,10,2\n9,12,1\n7,10,2\n4,11,1\n8,10,2\n10,10,1\n5,10,2\n"
        "6,10,1\n6,11,2\n8,13,1\n5,12,2\n8,9,1\n7,9,2\n7,11,1\n"
        "DONE\nEND\n";
    auto engine = std::make_unique<quintet::Engine>();
    std::string replies;
    quintet::Input input = quintet::inputFromMemory(kMiddleGame);
    quintet::Output output{nullptr, &replies};
    quintet::commandLoop(*engine, input, output);
}

// Runs whole command lines through the command loop and returns the reply lines, each ending in
// LF. An END is added after them: it returns from the loop without a reply, as the end of
// input would not (that answers "ERROR Unknown Command!"), and the Engine lives on for the next
// call, as the native brain's does between two lines. After a fatal reply, where the native
// brain exits, the next call reads on with the same Engine; the page never sends such a line.
EMSCRIPTEN_KEEPALIVE const char* quintet_send(const char* lines) {
    WebBrain& brain = webBrain();
    brain.commands.assign(lines);
    brain.commands.append("END\n");
    brain.replies.clear();
    quintet::Input input = quintet::inputFromMemory(brain.commands);
    quintet::Output output{nullptr, &brain.replies};
    quintet::commandLoop(brain.engine, input, output);
    return brain.replies.c_str();
}

// What the brain weighed before its reply on (x, y): "vcf x,y" when the forced-win solver wins
// there, and the reply is then its first move without any search; else "vcf none" and a line
// "candidates" with the root's cells in the order the search tries them (none when it fell back
// on a cell near the centre). Empty when (x, y) holds no stone of the brain's.
EMSCRIPTEN_KEEPALIVE const char* quintet_thinking(int x, int y) {
    WebBrain& brain = webBrain();
    brain.thinking.clear();
    const quintet::Engine& engine = brain.engine;
    if (x < 0 || y < 0 || x >= quintet::kBoardSize || y >= quintet::kBoardSize ||
        engine.position.cells[quintet::cellIndex(x, y)] != engine.ownColour) {
        return brain.thinking.c_str();
    }
    brain.before = engine.position;
    // The copy scans its lines afresh, so the Engine's line cache is touched by the Engine alone.
    brain.before.cache = nullptr;
    quintet::takeBack(brain.before, {x, y, engine.ownColour});
    quintet::Move first{-1, -1, engine.ownColour};
    if (quintet::findVcf(brain.solver, brain.before, engine.ownColour, &first)) {
        brain.thinking.append("vcf");
        appendCell(brain.thinking, first.x, first.y);
        brain.thinking.push_back('\n');
        return brain.thinking.c_str();
    }
    brain.thinking.append("vcf none\ncandidates");
    int count = quintet::collectCandidates(brain.before, engine.ownColour, brain.candidates,
                                           quintet::kMinimumLevel);
    for (int i = 0; i < count; ++i) {
        appendCell(brain.thinking, brain.candidates.moves[i].x, brain.candidates.moves[i].y);
    }
    brain.thinking.push_back('\n');
    return brain.thinking.c_str();
}

}  // extern "C"
