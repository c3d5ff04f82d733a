// The bench program: a fixed suite of positions searched single-threaded, with per-position
// figures (move, nodes, VCF calls, threat records appended, time), totals and a signature of
// all moves and node counts. Any change of search behaviour changes the signature.
//
//   bench            the brain's own search
//   bench literal    the literal reference search
//   bench both       both, side by side; fails if any move or generator state differs
//   bench replay FILE [GAMES]
//                    both searches on every position of the games in FILE (one game a line,
//                    stones "x,y" in order, as the match tool's --moves-out writes them), with
//                    the slowest, 99th percentile and median time of each
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_suite.h"
#include "eval/position.h"
#include "eval/window_table.h"
#include "reference/reference_search.h"
#include "search/search.h"

namespace quintet {
namespace {

struct Figures {
    Move move;
    bool moved;
    uint32_t randomState;
    int64_t nodes, vcfCalls, threatRecords;
    double seconds;
};

struct Searchers {
    Position position;
    RandomSource random;
    ReferenceSearch literal;
    Search fast;
};

// The work counted so far by one of the searches: the brain's search counts its nodes, its
// solver the calls and records.
SearchCounters workDone(const Searchers& s, bool literal) {
    if (literal) return s.literal.counters;
    return {s.fast.counters.negamaxNodes, s.fast.vcf.counters.vcfCalls,
            s.fast.vcf.counters.threatRecords};
}

Figures searchOnce(Searchers& s, const BenchPosition& entry, bool literal, bool freshTable = true) {
    int colour = layBenchPosition(s.position, entry.moves);
    s.random = RandomSource{};
    if (freshTable) clearSearch(s.fast);
    SearchCounters before = workDone(s, literal);
    Figures figures{};
    figures.move = {0, 0, colour};
    auto start = std::chrono::steady_clock::now();
    figures.moved = literal ? thinkReference(s.literal, figures.move) : think(s.fast, figures.move);
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.randomState = s.random.state;
    SearchCounters after = workDone(s, literal);
    figures.nodes = after.negamaxNodes - before.negamaxNodes;
    figures.vcfCalls = after.vcfCalls - before.vcfCalls;
    figures.threatRecords = after.threatRecords - before.threatRecords;
    return figures;
}

uint64_t mix(uint64_t signature, int64_t value) {
    for (int i = 0; i < 8; ++i) {
        signature ^= static_cast<uint64_t>(value >> (8 * i)) & 0xFF;
        signature *= 0x100000001B3ull;
    }
    return signature;
}

struct Totals {
    double seconds = 0;
    int64_t nodes = 0, vcfCalls = 0, threatRecords = 0;
    uint64_t signature = 0xCBF29CE484222325ull;
    void add(const Figures& f) {
        seconds += f.seconds;
        nodes += f.nodes;
        vcfCalls += f.vcfCalls;
        threatRecords += f.threatRecords;
        signature =
            mix(mix(mix(signature, f.moved ? f.move.x : -1), f.moved ? f.move.y : -1), f.nodes);
    }
};

void printRow(const char* name, const Figures& f) {
    char move[16] = "none";
    if (f.moved) std::snprintf(move, sizeof move, "%d,%d", f.move.x, f.move.y);
    std::printf("%-22s %6s %10lld %7lld %11lld %10.2f", name, move, static_cast<long long>(f.nodes),
                static_cast<long long>(f.vcfCalls), static_cast<long long>(f.threatRecords),
                f.seconds * 1000);
}

void printTotals(const char* label, const Totals& t) {
    std::printf(
        "%s: %.3f s, %lld nodes, %lld VCF calls, %lld threat records, %.0f nodes/s, signature "
        "%016llx\n",
        label, t.seconds, static_cast<long long>(t.nodes), static_cast<long long>(t.vcfCalls),
        static_cast<long long>(t.threatRecords), t.seconds > 0 ? t.nodes / t.seconds : 0.0,
        static_cast<unsigned long long>(t.signature));
}

int run(std::string_view mode) {
    buildEvaluationTables();
    auto s = std::make_unique<Searchers>();
    s->literal.position = s->fast.position = &s->position;
    s->literal.random = s->fast.random = &s->random;
    bool both = mode == "both";
    bool literalOnly = mode == "literal";
    std::printf("%-22s %6s %10s %7s %11s %10s%s\n", "position", "move", "nodes", "vcf", "records",
                "ms", both ? "  | literal: move nodes vcf records ms, speed-up" : "");
    Totals fastTotals, literalTotals;
    int mismatches = 0;
    for (const BenchPosition& entry : kBenchSuite) {
        Figures first = searchOnce(*s, entry, literalOnly);
        (literalOnly ? literalTotals : fastTotals).add(first);
        printRow(entry.name, first);
        if (both) {
            Figures reference = searchOnce(*s, entry, true);
            literalTotals.add(reference);
            std::printf("  | ");
            printRow("", reference);
            std::printf("  x%.0f", first.seconds > 0 ? reference.seconds / first.seconds : 0.0);
            bool same = first.moved == reference.moved && first.move.x == reference.move.x &&
                        first.move.y == reference.move.y &&
                        first.randomState == reference.randomState;
            if (!same) {
                ++mismatches;
                std::printf("  MISMATCH");
            }
        }
        std::printf("\n");
    }
    if (!literalOnly) printTotals("fast", fastTotals);
    if (both || literalOnly) printTotals("literal", literalTotals);
    if (both) std::printf("positions %zu, mismatches %d\n", std::size(kBenchSuite), mismatches);
    return mismatches == 0 ? 0 : 1;
}

void printPercentiles(const char* label, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    auto at = [&](double fraction) {
        return times[static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1))];
    };
    std::printf("%s: %zu moves, slowest %.1f ms, 99th percentile %.1f ms, median %.2f ms\n", label,
                times.size(), times.back() * 1000, at(0.99) * 1000, at(0.5) * 1000);
}

int replay(const char* path, int games) {
    buildEvaluationTables();
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    auto s = std::make_unique<Searchers>();
    s->literal.position = s->fast.position = &s->position;
    s->literal.random = s->fast.random = &s->random;
    std::vector<double> fastTimes, literalTimes;
    int mismatches = 0;
    std::string line;
    for (int game = 0; game < games && std::getline(file, line); ++game) {
        line = line.substr(0, line.find('#'));
        std::string prefix;
        std::size_t start = 0;
        while (true) {
            BenchPosition entry{"replay", prefix};
            // The brain keeps its table from move to move of a game.
            Figures fast = searchOnce(*s, entry, false, prefix.empty());
            Figures literal = searchOnce(*s, entry, true);
            fastTimes.push_back(fast.seconds);
            literalTimes.push_back(literal.seconds);
            if (fast.moved != literal.moved || fast.move.x != literal.move.x ||
                fast.move.y != literal.move.y || fast.randomState != literal.randomState) {
                ++mismatches;
                std::printf("MISMATCH game %d after %s\n", game + 1, prefix.c_str());
            }
            std::size_t stone = line.find_first_not_of(' ', start);
            if (stone == std::string::npos) break;
            std::size_t end = line.find(' ', stone);
            prefix += line.substr(stone, end - stone) + " ";
            if (end == std::string::npos) break;
            start = end;
        }
    }
    printPercentiles("fast", fastTimes);
    printPercentiles("literal", literalTimes);
    std::printf("mismatches %d\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "fast";
    if (mode == "replay" && argc > 2)
        return quintet::replay(argv[2], argc > 3 ? std::atoi(argv[3]) : 1 << 30);
    if (mode != "fast" && mode != "literal" && mode != "both") {
        std::fprintf(stderr, "usage: %s [fast|literal|both|replay FILE [GAMES]]\n", argv[0]);
        return 2;
    }
    return quintet::run(mode);
}
