// Puts the VCF solver's long failing calls to the order-free game (tests/order_free_game.h): for
// each position of a hard-suite file, a fresh think as `quintet_bench hard` makes it, watching
// the solver's answers; every call that found no win after at least the given number of Threat
// records is searched in the order-free game. A call where the game has no win could be settled
// by a proof that forgets the list order; one where it has a win could not.
//
//   order_free_check [--suite FILE] [--all] [--records N] [--nodes N] [--tries] [NAME ...]
//
// The positions named, or with --all every position of the file, or by default the four
// real-game positions of the suite's tail. --records: the fewest records of a call put to the
// game (default 10000); --nodes: the game's node limit (default 2^21); --tries: print the tries of
// each win the game finds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../bench/hard_suite.h"
#include "order_free_game.h"
#include "search/search.h"

namespace quintet {
namespace {

const char* const kTailPositions[] = {"selfplay-s2026-g2459-t71", "selfplay-s2026-g1101-t35",
                                      "selfplay-s2026-g1101-t31", "selfplay-s2-g161-t26"};

struct FailedCall {
    int8_t cells[kCellCount];
    Colour attacker;
    int64_t records;
};

struct Watch {
    int64_t fewestRecords;
    std::vector<FailedCall> calls;
};

void answered(void* context, const int8_t* cells, Colour attacker, bool wins, int64_t records) {
    auto& watch = *static_cast<Watch*>(context);
    if (wins || records < watch.fewestRecords) return;
    FailedCall call{};
    std::memcpy(call.cells, cells, sizeof call.cells);
    call.attacker = attacker;
    call.records = records;
    watch.calls.push_back(call);
}

struct Tally {
    int calls = 0, noWin = 0, wins = 0, unknown = 0;
    int64_t noWinNodes = 0, noWinRecords = 0;  // over the calls the game settles as no win
    int64_t winNodes = 0, winRecords = 0;      // over the calls the game has a win for
};

void addTally(Tally& into, const Tally& t) {
    into.calls += t.calls;
    into.noWin += t.noWin;
    into.wins += t.wins;
    into.unknown += t.unknown;
    into.noWinNodes += t.noWinNodes;
    into.noWinRecords += t.noWinRecords;
    into.winNodes += t.winNodes;
    into.winRecords += t.winRecords;
}

void printTally(const char* label, const Tally& t) {
    std::printf(
        "%s: %d failing calls; the game settles %d as no win (%lld nodes against the solver's "
        "%lld records), has a win for %d (found in %lld nodes; the solver's %lld records), "
        "unknown %d\n",
        label, t.calls, t.noWin, static_cast<long long>(t.noWinNodes),
        static_cast<long long>(t.noWinRecords), t.wins, static_cast<long long>(t.winNodes),
        static_cast<long long>(t.winRecords), t.unknown);
}

std::string cellName(int cell) {
    return std::to_string(cell / kBoardSize) + "," + std::to_string(cell % kBoardSize);
}

bool readCount(const char* text, int64_t& value) {
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0) return false;
    value = parsed;
    return true;
}

int usage(const char* program) {
    std::fprintf(
        stderr, "usage: %s [--suite FILE] [--all] [--records N] [--nodes N] [--tries] [NAME ...]\n",
        program);
    return 2;
}

int run(int argc, char** argv) {
    std::string suitePath = QUINTET_SOURCE_DIR "/bench/hard_suite.txt";
    bool all = false, printTries = false;
    int64_t fewestRecords = 10000, nodeLimit = int64_t{1} << 21;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--suite" && hasValue) {
            suitePath = argv[++i];
        } else if (arg == "--all") {
            all = true;
        } else if (arg == "--tries") {
            printTries = true;
        } else if (arg == "--records" && hasValue) {
            if (!readCount(argv[++i], fewestRecords)) return usage(argv[0]);
        } else if (arg == "--nodes" && hasValue) {
            if (!readCount(argv[++i], nodeLimit)) return usage(argv[0]);
        } else if (!arg.empty() && arg[0] != '-') {
            names.emplace_back(arg);
        } else {
            return usage(argv[0]);
        }
    }
    if (!all && names.empty()) names.assign(std::begin(kTailPositions), std::end(kTailPositions));

    std::vector<HardPosition> suite, chosen;
    if (!readHardSuite(suitePath, suite)) return 2;
    for (const HardPosition& entry : suite) {
        bool named = false;
        for (const std::string& name : names) named = named || name == entry.name;
        if (all || named) chosen.push_back(entry);
    }
    for (const std::string& name : names) {
        bool found = false;
        for (const HardPosition& entry : chosen) found = found || entry.name == name;
        if (!found) {
            std::fprintf(stderr, "%s: no such position in %s\n", name.c_str(), suitePath.c_str());
            return 2;
        }
    }

    // A line at a time: a position's think and games may take minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("failing solver calls of at least %lld records, the game's node limit %lld\n",
                static_cast<long long>(fewestRecords), static_cast<long long>(nodeLimit));
    auto position = std::make_unique<Position>();
    auto cache = std::make_unique<LineEvaluationCache>();
    auto search = std::make_unique<Search>();
    RandomSource random;
    Watch watch{fewestRecords, {}};
    SearchHooks hooks;
    hooks.vcfObserver = {answered, &watch};
    Tally total;
    for (const HardPosition& entry : chosen) {
        if (!layHardPosition(*position, entry.stones, cache.get())) {
            std::fprintf(stderr, "%s: bad stones\n", entry.name.c_str());
            return 2;
        }
        // The think of `quintet_bench hard`: a fresh generator and fresh tables.
        random = RandomSource{};
        search->position = position.get();
        search->random = &random;
        clearSearch(*search);
        search->vcf.hooks = &hooks;
        watch.calls.clear();
        Move move{0, 0, entry.colour};
        bool moved = think(*search, move);
        std::printf("%s: move %s, %lld nodes, %lld solver calls, %lld records\n",
                    entry.name.c_str(),
                    moved ? cellName(cellIndex(move.x, move.y)).c_str() : "none",
                    static_cast<long long>(search->counters.negamaxNodes),
                    static_cast<long long>(search->vcf.counters.vcfCalls),
                    static_cast<long long>(search->vcf.counters.threatRecords));
        Tally tally;
        for (const FailedCall& call : watch.calls) {
            OrderFreeResult game = orderFreeGame(call.cells, call.attacker, nodeLimit);
            ++tally.calls;
            const char* answer = "unknown";
            if (game.answer == OrderFreeAnswer::NoWin) {
                answer = "no win";
                ++tally.noWin;
                tally.noWinNodes += game.nodes;
                tally.noWinRecords += call.records;
            } else if (game.answer == OrderFreeAnswer::Wins) {
                answer = "win";
                ++tally.wins;
                tally.winNodes += game.nodes;
                tally.winRecords += call.records;
            } else {
                ++tally.unknown;
            }
            std::printf("  attacker %d, %lld records: %s, %lld nodes\n", call.attacker,
                        static_cast<long long>(call.records), answer,
                        static_cast<long long>(game.nodes));
            if (printTries && game.answer == OrderFreeAnswer::Wins) {
                std::printf("    tries (attacker/defender):");
                for (const OrderFreeTry& t : game.tries) {
                    std::printf(" %s/%s", cellName(t.attackerCell).c_str(),
                                cellName(t.defenderCell).c_str());
                }
                std::printf("; five at %s\n", cellName(game.fiveCell).c_str());
            }
        }
        printTally(entry.name.c_str(), tally);
        addTally(total, tally);
    }
    printTally("all", total);
    return 0;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
    return quintet::run(argc, argv);
}
