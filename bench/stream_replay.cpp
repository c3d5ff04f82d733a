// The long-process bench: plays a recorded stream (every byte a manager sent one brain process,
// as the match tool's --record-stream writes it) through one Engine, command by command, as the
// process would read it, and times each think. Then it sends every one of those positions to a
// fresh Engine as a BOARD block, with the generator state the process had, and times it there.
// It prints the slowest think, the 99.9th and 99th percentile and the median of both runs, the
// thinks whose process time is over twice their fresh time plus 5 ms, and a signature over the
// process's replies. It fails when a fresh reply or generator state differs from the process's,
// or when --expect names another signature.
//
//   quintet_stream_bench [--games N] [--no-fresh] [--start-generator] [--expect SIGNATURE]
//                        [--slowest K] [--board G T] < STREAM
//
// --games N stops after the N-th START; --slowest K lists the K slowest thinks of each run (5).
// --board G T prints the BOARD block of game G's think T, to send it to a brain process.
// --start-generator gives each fresh Engine the generator state of a new process instead, as a
// manager's new brain would have; its replies may then differ, which is counted, not failed.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "protocol/command_loop.h"
#include "protocol/engine.h"

namespace quintet {
namespace {

// One command of the stream that asks for a move, with what a fresh Engine needs to be asked
// the same move: the position as a BOARD block and the generator state before the think.
struct Think {
    int game;    // counted from 1 by START
    int number;  // the think's place in its game, from 1
    std::string board;
    uint32_t randomBefore;
    std::string reply;
    uint32_t randomAfter;
    double processMs;
    double freshMs;
    int64_t processWork;  // nodes and solver records, a measure of cost free of the clock
    int64_t freshWork;
};

struct Options {
    long games = -1;
    bool fresh = true;
    bool startGenerator = false;
    int slowest = 5;
    const char* expect = nullptr;
    int boardGame = 0;
    int boardThink = 0;
};

std::string readAll(std::FILE* file) {
    std::string text;
    char buffer[1 << 16];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    return text;
}

// Splits the stream into commands: one line each, but a BOARD block runs to its closing line.
std::vector<std::string_view> splitCommands(std::string_view text) {
    std::vector<std::string_view> commands;
    std::size_t start = 0;
    bool inBoard = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(at, end - at);
        if (!inBoard) start = at;
        if (!inBoard && line.starts_with("BOARD")) {
            inBoard = true;
        } else if (inBoard && !line.empty() && !(line[0] >= '0' && line[0] <= '9')) {
            inBoard = false;
        }
        if (!inBoard) commands.push_back(text.substr(start, end - start));
        at = end;
    }
    return commands;
}

bool asksForMove(std::string_view command) {
    return command.starts_with("TURN ") || command.starts_with("PLAY ") ||
           command.starts_with("BOARD");
}

// The position that a TURN leaves for the brain to think on, as a BOARD block: the brain's
// stones first, so that the last is the opponent's and the block gives the brain its colour.
std::string boardAfterTurn(const Engine& engine, std::string_view command) {
    int x = 0;
    int y = 0;
    std::string copy(command.substr(5));
    std::sscanf(copy.c_str(), "%d,%d", &x, &y);
    int8_t cells[kCellCount];
    std::memcpy(cells, engine.position.cells, sizeof cells);
    Colour own = engine.ownColour;
    cells[x * kBoardSize + y] = static_cast<int8_t>(opponent(own));
    std::string board = "BOARD\n";
    for (Colour colour : {own, opponent(own)}) {
        for (int cell = 0; cell < kCellCount; ++cell) {
            if (cells[cell] != colour) continue;
            int stone = colour == own ? 1 : 2;
            board += std::to_string(cell / kBoardSize) + "," + std::to_string(cell % kBoardSize) +
                     "," + std::to_string(stone) + "\n";
        }
    }
    return board + "DONE\n";
}

int64_t workOf(const Engine& engine) {
    SearchCounters work = engine.work();
    return work.negamaxNodes + work.threatRecords;
}

// Runs one command through the command loop; END closes the loop's input at once.
double runCommand(Engine& engine, std::string_view command, std::string& reply) {
    std::string input(command);
    input += "\nEND\n";
    Input in = inputFromMemory(input);
    Output out;
    reply.clear();
    out.text = &reply;
    auto start = std::chrono::steady_clock::now();
    commandLoop(engine, in, out);
    auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

uint64_t fnv1a(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

// Nearest rank, as the match tool gives its percentiles.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    auto rank = static_cast<std::size_t>(std::ceil(std::round(p * values.size() * 1e7) / 1e9));
    return values[rank == 0 ? 0 : rank - 1];
}

void printFigures(const char* name, const std::vector<Think>& thinks, double Think::*time,
                  int slowest, bool withFresh) {
    std::vector<double> times;
    double total = 0;
    for (const Think& think : thinks) {
        times.push_back(think.*time);
        total += think.*time;
    }
    std::printf(
        "%s: %zu thinks, slowest %.1f ms, 99.9th percentile %.2f ms, 99th %.2f ms, "
        "median %.3f ms, total %.1f s\n",
        name, thinks.size(), percentile(times, 100), percentile(times, 99.9), percentile(times, 99),
        percentile(times, 50), total / 1000);
    std::vector<const Think*> order;
    for (const Think& think : thinks) order.push_back(&think);
    std::stable_sort(order.begin(), order.end(),
                     [&](const Think* a, const Think* b) { return a->*time > b->*time; });
    for (int i = 0; i < slowest && i < static_cast<int>(order.size()); ++i) {
        const Think& think = *order[static_cast<std::size_t>(i)];
        std::printf("  game %d think %d: process %.2f ms", think.game, think.number,
                    think.processMs);
        if (withFresh) std::printf(", fresh %.2f ms", think.freshMs);
        std::printf("\n");
    }
}

// The work of the two runs, which the clock's noise does not blur: where a process does more
// than a fresh Engine on the same position, what it searched before is to blame.
void printWork(const std::vector<Think>& thinks) {
    int64_t process = 0;
    int64_t fresh = 0;
    int more = 0;
    const Think* worst = &thinks.front();
    for (const Think& think : thinks) {
        process += think.processWork;
        fresh += think.freshWork;
        more += think.processWork > think.freshWork;
        if (think.processWork - think.freshWork > worst->processWork - worst->freshWork) {
            worst = &think;
        }
    }
    std::printf("work (nodes and solver records): process %" PRId64 ", fresh %" PRId64
                "; thinks with more work in the process: %d; the most: game %d think %d, %" PRId64
                " against %" PRId64 " fresh\n",
                process, fresh, more, worst->game, worst->number, worst->processWork,
                worst->freshWork);
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--games" && hasValue) {
            options.games = std::atol(argv[++i]);
        } else if (arg == "--slowest" && hasValue) {
            options.slowest = std::atoi(argv[++i]);
        } else if (arg == "--expect" && hasValue) {
            options.expect = argv[++i];
        } else if (arg == "--board" && i + 2 < argc) {
            options.boardGame = std::atoi(argv[++i]);
            options.boardThink = std::atoi(argv[++i]);
        } else if (arg == "--no-fresh") {
            options.fresh = false;
        } else if (arg == "--start-generator") {
            options.startGenerator = true;
        } else {
            std::fprintf(stderr,
                         "usage: quintet_stream_bench [--games N] [--no-fresh] [--start-generator] "
                         "[--expect SIGNATURE] [--slowest K] [--board G T] < STREAM\n");
            return false;
        }
    }
    return true;
}

int run(const Options& options) {
    std::string text = readAll(stdin);
    std::vector<std::string_view> commands = splitCommands(text);
    std::vector<Think> thinks;
    auto engine = std::make_unique<Engine>();
    uint64_t signature = 0xCBF29CE484222325ull;
    int game = 0;
    int number = 0;
    std::string reply;
    for (std::string_view command : commands) {
        if (command.starts_with("START")) {
            if (game == options.games) break;
            ++game;
            number = 0;
        }
        if (command.starts_with("END")) break;
        if (!asksForMove(command)) {
            runCommand(*engine, command, reply);
            signature = fnv1a(signature, reply);
            continue;
        }
        Think think;
        think.game = game;
        think.number = ++number;
        think.board =
            command.starts_with("BOARD") ? std::string(command) : boardAfterTurn(*engine, command);
        think.randomBefore = engine->random.state;
        int64_t workBefore = workOf(*engine);
        think.processMs = runCommand(*engine, command, think.reply);
        think.processWork = workOf(*engine) - workBefore;
        think.randomAfter = engine->random.state;
        think.freshMs = 0;
        think.freshWork = 0;
        signature = fnv1a(signature, think.reply);
        if (think.game == options.boardGame && think.number == options.boardThink) {
            std::printf("%s", think.board.c_str());
            return 0;
        }
        thinks.push_back(std::move(think));
    }
    if (thinks.empty()) {
        std::fprintf(stderr, "quintet_stream_bench: the stream asks for no move\n");
        return 1;
    }

    int differing = 0;
    int over = 0;
    if (options.fresh) {
        for (Think& think : thinks) {
            auto fresh = std::make_unique<Engine>();
            if (!options.startGenerator) fresh->random.state = think.randomBefore;
            think.freshMs = runCommand(*fresh, think.board, reply);
            think.freshWork = workOf(*fresh);
            if (reply != think.reply ||
                (!options.startGenerator && fresh->random.state != think.randomAfter)) {
                if (++differing <= 5 && !options.startGenerator) {
                    std::printf("game %d think %d: fresh reply %s, process reply %s\n", think.game,
                                think.number, reply.c_str(), think.reply.c_str());
                }
            }
            over += think.processMs > 2 * think.freshMs + 5;
        }
    }
    std::printf("stream: %d games\n", game);
    printFigures("process", thinks, &Think::processMs, options.slowest, options.fresh);
    if (options.fresh) {
        printFigures("fresh", thinks, &Think::freshMs, options.slowest, true);
        std::printf("thinks over 2 x fresh + 5 ms: %d; fresh replies that differ: %d\n", over,
                    differing);
        printWork(thinks);
    }
    std::printf("replies signature %016" PRIx64 "\n", signature);
    if (options.expect && std::string_view(options.expect) != "" &&
        std::strtoull(options.expect, nullptr, 16) != signature) {
        std::printf("recorded signature %s\n", options.expect);
        return 1;
    }
    return differing == 0 || options.startGenerator ? 0 : 1;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A fresh Engine for every position: its tables come from the heap that the last one gave
    // back, rather than from new pages, which cost more to map than the think (16 ms a position).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    quintet::Options options;
    if (!quintet::parseOptions(argc, argv, options)) return 2;
    return quintet::run(options);
}
