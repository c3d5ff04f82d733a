// The WebAssembly module's entry points: the protocol's command loop on one Engine that lives as
// long as the module, fed the page's command lines and answering the brain's reply lines, the
// search depth of an easier opponent, and a read-only look at what the search weighed before
// the latest reply: the forced-win line, or the root's cells, value and nodes.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "search/candidates.h"
#include "search/search_common.h"
#include "search/vcf.h"

namespace {

// Room for a BOARD block of every cell with a margin, and for every candidate of a board or a
// forced-win line over every cell (at most 400 cells of 6 characters); the buffers are
// reserved once, so a call that thinks allocates nothing.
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
    // The search's nodes for the latest call of quintet_send: 0 when no reply was searched.
    int64_t nodes = 0;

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

bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < quintet::kBoardSize && y < quintet::kBoardSize;
}

// The longest run of `colour` through (x, y) in the four directions, the cell itself counted
// as that colour's.
int runThrough(const quintet::Position& position, int x, int y, quintet::Colour colour) {
    constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int longest = 0;
    for (const auto& step : kSteps) {
        int run = 1;
        for (int sign : {1, -1}) {
            int cx = x + sign * step[0];
            int cy = y + sign * step[1];
            while (inside(cx, cy) && position.cells[quintet::cellIndex(cx, cy)] == colour) {
                ++run;
                cx += sign * step[0];
                cy += sign * step[1];
            }
        }
        longest = run > longest ? run : longest;
    }
    return longest;
}

// The first empty cell, in x then y order, where `colour` would make five or more, or -1.
int fiveCell(const quintet::Position& position, quintet::Colour colour) {
    for (int x = 0; x < quintet::kBoardSize; ++x) {
        for (int y = 0; y < quintet::kBoardSize; ++y) {
            if (position.cells[quintet::cellIndex(x, y)] == 0 &&
                runThrough(position, x, y, colour) >= 5) {
                return quintet::cellIndex(x, y);
            }
        }
    }
    return -1;
}

// Plays out the forced win that starts with `first` on the analysis's copy and appends its
// cells in order, the defender's forced blocks between the attacker's fours, up to the five.
// Each attacker's move after the first is the solver's first move in the position then, so
// the line ends early only where the solver finds no more win. A stone fills a cell each
// round, so the board's cells bound the rounds.
void appendForcedLine(WebBrain& brain, quintet::Move first) {
    quintet::Position& position = brain.before;
    const quintet::Colour attacker = first.colour;
    const quintet::Colour defender = quintet::opponent(attacker);
    quintet::Move move = first;
    for (int round = 0; round < quintet::kCellCount; ++round) {
        quintet::setCell(position, move);
        appendCell(brain.thinking, move.x, move.y);
        if (runThrough(position, move.x, move.y, attacker) >= 5) return;
        // A four: the defender takes its cell of five; a second such cell is the attacker's five.
        int block = fiveCell(position, attacker);
        if (block < 0) return;
        quintet::Move answer{block / quintet::kBoardSize, block % quintet::kBoardSize, defender};
        quintet::setCell(position, answer);
        appendCell(brain.thinking, answer.x, answer.y);
        int five = fiveCell(position, attacker);
        if (five >= 0) {
            appendCell(brain.thinking, five / quintet::kBoardSize, five % quintet::kBoardSize);
            return;
        }
        move = {-1, -1, attacker};
        if (!quintet::findVcf(brain.solver, position, attacker, &move)) return;
    }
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
    int64_t before = brain.engine.search().counters.negamaxNodes;
    quintet::commandLoop(brain.engine, input, output);
    brain.nodes = brain.engine.search().counters.negamaxNodes - before;
    return brain.replies.c_str();
}

// The root depth of the brain's later replies: the page's easier opponents search 2 or 4 plies,
// and 0 restores the brain's own depth. Any other depth out of 1 to the brain's own is refused,
// and the depth is kept as it was. Returns the depth in force.
EMSCRIPTEN_KEEPALIVE int quintet_set_depth(int depth) {
    WebBrain& brain = webBrain();
    if (depth == 0) depth = quintet::kRootDepth;
    if (depth >= 1 && depth <= quintet::kRootDepth) brain.engine.searchDepth = depth;
    return brain.engine.searchDepth;
}

// What the brain weighed before its reply on (x, y): "vcf x,y ..." when the forced-win solver
// wins there, and the reply is then its first move without any search; the line goes on with
// the defender's blocks and the attacker's later fours in order, up to the five. Else "vcf
// none", a line "candidates" with the root's cells in the order the search tries them (none
// when it fell back on a cell near the centre) and, when the latest call of quintet_send
// searched, a line "search value V nodes N": the root's value for the brain and the nodes of
// its search. Empty when (x, y) holds no stone of the brain's.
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
        appendForcedLine(brain, first);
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
    if (brain.nodes > 0) {
        char line[64];
        int length = std::snprintf(line, sizeof line, "search value %d nodes %lld\n",
                                   engine.search().rootValue, static_cast<long long>(brain.nodes));
        brain.thinking.append(line, static_cast<std::size_t>(length));
    }
    return brain.thinking.c_str();
}

}  // extern "C"
