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
//   bench hard [FILE] [both]
//                    the hard suite (bench/hard_suite.txt by default): a fresh fast think on each
//                    position, with per-position figures, totals, a signature of their own and
//                    the slowest think; with both, the literal think too where the suite says it
//                    finishes, failing if any move, root value or generator state differs;
//                    with literal, the literal think alone on every position
#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "hard_suite.h"
#include "reference/reference_search.h"
#include "reference/reference_vcf.h"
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
    LineEvaluationCache cache;  // the line scans both searches remember, as the brain's do
    RandomSource random;
    ReferenceSearch literal;
    Search fast;
};

std::unique_ptr<Searchers> makeSearchers() {
    auto s = std::make_unique<Searchers>();
    s->literal.position = s->fast.position = &s->position;
    s->literal.random = s->fast.random = &s->random;
    return s;
}

// The work counted so far by one of the searches: the brain's search counts its nodes, its
// solver the calls and records.
SearchCounters workDone(const Searchers& s, bool literal) {
    if (literal) return s.literal.counters;
    return {s.fast.counters.negamaxNodes, s.fast.vcf.counters.vcfCalls,
            s.fast.vcf.counters.threatRecords};
}

// One think of either search on the position as laid, from a fresh generator.
Figures thinkOnce(Searchers& s, int colour, bool literal, bool freshTable) {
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

Figures searchOnce(Searchers& s, const BenchPosition& entry, bool literal, bool freshTable = true) {
    return thinkOnce(s, layBenchPosition(s.position, entry.moves, &s.cache), literal, freshTable);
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
        // The solver's calls and records too: a change of its walk that leaves the moves and
        // node counts as they were still shows.
        signature =
            mix(mix(mix(signature, f.moved ? f.move.x : -1), f.moved ? f.move.y : -1), f.nodes);
        signature = mix(mix(signature, f.vcfCalls), f.threatRecords);
    }
};

void printFigures(const Figures& f) {
    char move[16] = "none";
    if (f.moved) std::snprintf(move, sizeof move, "%d,%d", f.move.x, f.move.y);
    std::printf(" %6s %10lld %7lld %11lld %10.2f", move, static_cast<long long>(f.nodes),
                static_cast<long long>(f.vcfCalls), static_cast<long long>(f.threatRecords),
                f.seconds * 1000);
}

void printRow(const char* name, const Figures& f) {
    std::printf("%-22s", name);
    printFigures(f);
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
    auto s = makeSearchers();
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
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    auto s = makeSearchers();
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

// Nearest rank: the smallest time that at least `fraction` of the thinks do not exceed.
double percentile(const std::vector<double>& sorted, double fraction) {
    auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Where the fast search stands against the literal one over the same positions: how many
// thinks were more than a millisecond slower, and the total times over the literal search's
// slowest 1% of thinks.
void compareTimes(const std::vector<double>& fast, const std::vector<double>& literal) {
    std::vector<std::size_t> order(literal.size());
    int slower = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        if (fast[i] > literal[i] + 0.001) ++slower;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return literal[a] > literal[b]; });
    std::size_t slowest = std::max<std::size_t>(1, order.size() / 100);
    double fastSum = 0, literalSum = 0;
    for (std::size_t i = 0; i < slowest && i < order.size(); ++i) {
        fastSum += fast[order[i]];
        literalSum += literal[order[i]];
    }
    std::printf(
        "more than 1 ms slower than literal: %d of %zu; literal's slowest %zu: literal %.3f s, "
        "fast %.4f s, x%.0f\n",
        slower, order.size(), slowest, literalSum, fastSum,
        fastSum > 0 ? literalSum / fastSum : 0.0);
}

// The literal think split in its two steps, so that the root value is seen: the solver's win
// needs no value, otherwise the negamax gives it.
Figures literalThinkWithValue(Searchers& s, int colour, bool& solved, int& value) {
    s.random = RandomSource{};
    SearchCounters before = s.literal.counters;
    Figures figures{};
    figures.move = {0, 0, colour};
    auto start = std::chrono::steady_clock::now();
    solved = findVcfReference(s.literal, colour, &figures.move);
    figures.moved = solved;
    if (!solved) {
        Move chosen{-1, -1, colour};
        value = static_cast<int>(
            referenceNegamax(s.literal, kRootDepth, colour, &chosen, kMinimumLevel));
        figures.moved = chosen.x >= 0;
        if (figures.moved) figures.move = chosen;
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.randomState = s.random.state;
    figures.nodes = s.literal.counters.negamaxNodes - before.negamaxNodes;
    figures.vcfCalls = s.literal.counters.vcfCalls - before.vcfCalls;
    figures.threatRecords = s.literal.counters.threatRecords - before.threatRecords;
    return figures;
}

// The fast search's root value from a fresh table and generator, as its think met it after
// the solver found no win; not timed.
int fastRootValue(Searchers& s, int colour) {
    s.random = RandomSource{};
    clearSearch(s.fast);
    Move chosen{-1, -1, colour};
    return negamax(s.fast, kRootDepth, colour, &chosen);
}

// Every position of the suite through the literal search alone, whatever the suite says of it.
int hardLiteral(const std::vector<HardPosition>& suite, Searchers& s) {
    Totals totals;
    for (const HardPosition& entry : suite) {
        if (!layHardPosition(s.position, entry.stones, &s.cache)) {
            std::fprintf(stderr, "%s: bad stones\n", entry.name.c_str());
            return 2;
        }
        bool solved = false;
        int value = 0;
        Figures literal = literalThinkWithValue(s, entry.colour, solved, value);
        totals.add(literal);
        std::printf("%-34s", entry.name.c_str());
        printFigures(literal);
        if (!solved) std::printf("  value %d", value);
        std::printf("\n");
    }
    printTotals("literal", totals);
    return 0;
}

// Every position of the suite through the fast search, fresh; with `both`, through the literal
// one too where it finishes, comparing move, root value and generator state.
int hard(const std::string& path, std::string_view mode) {
    // A line at a time: one position may take minutes, and a run is watched as it goes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<HardPosition> suite;
    if (!readHardSuite(path, suite)) return 2;
    auto s = makeSearchers();
    bool both = mode == "both";
    std::printf("%-34s %6s %10s %7s %11s %10s%s\n", "position", "move", "nodes", "vcf", "records",
                "ms", both ? "  | literal:  move      nodes     vcf     records         ms" : "");
    if (mode == "literal") return hardLiteral(suite, *s);
    Totals fastTotals, literalTotals;
    std::vector<double> fastTimes, comparedFast, comparedLiteral;
    std::string slowest;
    double slowestSeconds = -1;
    int mismatches = 0, fastOnly = 0;
    for (const HardPosition& entry : suite) {
        if (!layHardPosition(s->position, entry.stones, &s->cache)) {
            std::fprintf(stderr, "%s: bad stones\n", entry.name.c_str());
            return 2;
        }
        Figures fast = thinkOnce(*s, entry.colour, false, true);
        fastTotals.add(fast);
        fastTimes.push_back(fast.seconds);
        if (fast.seconds > slowestSeconds) {
            slowestSeconds = fast.seconds;
            slowest = entry.name;
        }
        std::printf("%-34s", entry.name.c_str());
        printFigures(fast);
        if (both && !literalFinishes(entry)) {
            ++fastOnly;
            std::printf("  | fast only: the literal search does not finish");
        } else if (both) {
            bool solved = false;
            int literalValue = 0;
            Figures literal = literalThinkWithValue(*s, entry.colour, solved, literalValue);
            literalTotals.add(literal);
            comparedFast.push_back(fast.seconds);
            comparedLiteral.push_back(literal.seconds);
            std::printf("  |");
            printFigures(literal);
            std::printf("  x%.0f", fast.seconds > 0 ? literal.seconds / fast.seconds : 0.0);
            bool same = fast.moved == literal.moved && fast.move.x == literal.move.x &&
                        fast.move.y == literal.move.y && fast.randomState == literal.randomState;
            if (!solved) {
                int fastValue = fastRootValue(*s, entry.colour);
                std::printf("  value %d", literalValue);
                if (fastValue != literalValue) {
                    same = false;
                    std::printf(" (fast %d)", fastValue);
                }
            }
            if (!same) {
                ++mismatches;
                std::printf("  MISMATCH");
            }
        }
        std::printf("\n");
    }
    if (suite.empty()) return 0;
    printTotals("fast", fastTotals);
    std::sort(fastTimes.begin(), fastTimes.end());
    std::printf(
        "fast: slowest %.2f ms (%s), 99.9th percentile %.2f ms, 99th %.2f ms, median %.3f ms\n",
        slowestSeconds * 1000, slowest.c_str(), percentile(fastTimes, 0.999) * 1000,
        percentile(fastTimes, 0.99) * 1000, percentile(fastTimes, 0.5) * 1000);
    if (!both) return 0;
    printTotals("literal", literalTotals);
    if (!comparedLiteral.empty()) compareTimes(comparedFast, comparedLiteral);
    std::printf("positions %zu, compared %zu, fast only %d, mismatches %d\n", suite.size(),
                comparedLiteral.size(), fastOnly, mismatches);
    return mismatches == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "fast";
    if (mode == "hard") {
        // "hard both" takes the default suite, as "hard FILE both" takes FILE.
        std::string_view last = argv[argc - 1];
        bool searches = argc > 2 && (last == "both" || last == "literal");
        std::string path = argc > (searches ? 3 : 2) ? argv[2] : QUINTET_HARD_SUITE;
        return quintet::hard(path, searches ? last : "fast");
    }
    if (mode == "replay" && argc > 2)
        return quintet::replay(argv[2], argc > 3 ? std::atoi(argv[3]) : 1 << 30);
    if (mode != "fast" && mode != "literal" && mode != "both") {
        std::fprintf(
            stderr,
            "usage: %s [fast|literal|both|replay FILE [GAMES]|hard [FILE] [both|literal]]\n",
            argv[0]);
        return 2;
    }
    return quintet::run(mode);
}
