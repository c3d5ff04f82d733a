// The bench program: a fixed suite of positions searched single-threaded, with per-position
// figures (move, nodes, VCF calls, threat records appended, time), totals and a signature of
// all moves and node counts. Any change of search behaviour changes the signature.
//
//   bench            the brain's own search
//   bench reference  the reference search
//   bench both       both, side by side; fails if any move or generator state differs
//   bench replay FILE [GAMES]
//                    both searches on every position of the games in FILE (one game a line,
//                    stones "x,y" in order, as the match tool's --moves-out writes them), with
//                    the slowest, 99th percentile and median time of each
//   bench hard [FILE] [both|reference] [--limit SECONDS]
//                    the hard suite (bench/hard_suite.txt by default): a fresh fast think on each
//                    position, with per-position figures, totals, a signature of their own and
//                    the slowest think; with both, the reference think too where the suite says it
//                    finishes, failing if any move, root value or generator state differs;
//                    with reference, the reference think alone on every position. With a limit,
//                    each position runs in a child process given that many seconds, and the
//                    ones it did not finish are named and left out of the totals; the default
//                    suite's limit is 60 s, a FILE's none
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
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
    ReferenceSearch reference;
    Search fast;
};

std::unique_ptr<Searchers> makeSearchers() {
    auto s = std::make_unique<Searchers>();
    s->reference.position = s->fast.position = &s->position;
    s->reference.random = s->fast.random = &s->random;
    return s;
}

// The work counted so far by one of the searches: the brain's search counts its nodes, its
// solver the calls and records.
SearchCounters workDone(const Searchers& s, bool reference) {
    if (reference) return s.reference.counters;
    return {s.fast.counters.negamaxNodes, s.fast.vcf.counters.vcfCalls,
            s.fast.vcf.counters.threatRecords};
}

// One think of either search on the position as laid, from a fresh generator.
Figures thinkOnce(Searchers& s, Colour colour, bool reference, bool freshTable) {
    s.random = RandomSource{};
    if (freshTable) clearSearch(s.fast);
    SearchCounters before = workDone(s, reference);
    Figures figures{};
    figures.move = {0, 0, colour};
    auto start = std::chrono::steady_clock::now();
    figures.moved =
        reference ? thinkReference(s.reference, figures.move) : think(s.fast, figures.move);
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.randomState = s.random.state;
    SearchCounters after = workDone(s, reference);
    figures.nodes = after.negamaxNodes - before.negamaxNodes;
    figures.vcfCalls = after.vcfCalls - before.vcfCalls;
    figures.threatRecords = after.threatRecords - before.threatRecords;
    return figures;
}

Figures searchOnce(Searchers& s, const BenchPosition& entry, bool reference,
                   bool freshTable = true) {
    return thinkOnce(s, layBenchPosition(s.position, entry.moves, &s.cache), reference, freshTable);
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
    bool referenceOnly = mode == "reference";
    std::printf("%-22s %6s %10s %7s %11s %10s%s\n", "position", "move", "nodes", "vcf", "records",
                "ms", both ? "  | reference: move nodes vcf records ms, speed-up" : "");
    Totals fastTotals, referenceTotals;
    int mismatches = 0;
    for (const BenchPosition& entry : kBenchSuite) {
        Figures first = searchOnce(*s, entry, referenceOnly);
        (referenceOnly ? referenceTotals : fastTotals).add(first);
        printRow(entry.name, first);
        if (both) {
            Figures reference = searchOnce(*s, entry, true);
            referenceTotals.add(reference);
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
    if (!referenceOnly) printTotals("fast", fastTotals);
    if (both || referenceOnly) printTotals("reference", referenceTotals);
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
    std::vector<double> fastTimes, referenceTimes;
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
            Figures reference = searchOnce(*s, entry, true);
            fastTimes.push_back(fast.seconds);
            referenceTimes.push_back(reference.seconds);
            if (fast.moved != reference.moved || fast.move.x != reference.move.x ||
                fast.move.y != reference.move.y || fast.randomState != reference.randomState) {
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
    printPercentiles("reference", referenceTimes);
    std::printf("mismatches %d\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}

// Nearest rank: the smallest time that at least `fraction` of the thinks do not exceed.
double percentile(const std::vector<double>& sorted, double fraction) {
    auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Where the fast search stands against the reference one over the same positions: how many
// thinks were more than a millisecond slower, and the total times over the reference search's
// slowest 1% of thinks.
void compareTimes(const std::vector<double>& fast, const std::vector<double>& reference) {
    std::vector<std::size_t> order(reference.size());
    int slower = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        if (fast[i] > reference[i] + 0.001) ++slower;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return reference[a] > reference[b]; });
    std::size_t slowest = std::max<std::size_t>(1, order.size() / 100);
    double fastSum = 0, referenceSum = 0;
    for (std::size_t i = 0; i < slowest && i < order.size(); ++i) {
        fastSum += fast[order[i]];
        referenceSum += reference[order[i]];
    }
    std::printf(
        "more than 1 ms slower than reference: %d of %zu; reference's slowest %zu: reference %.3f "
        "s, "
        "fast %.4f s, x%.0f\n",
        slower, order.size(), slowest, referenceSum, fastSum,
        fastSum > 0 ? referenceSum / fastSum : 0.0);
}

// The reference think split in its two steps, so that the root value is seen: the solver's win
// needs no value, otherwise the negamax gives it.
Figures referenceThinkWithValue(Searchers& s, Colour colour, bool& solved, int& value) {
    s.random = RandomSource{};
    SearchCounters before = s.reference.counters;
    Figures figures{};
    figures.move = {0, 0, colour};
    auto start = std::chrono::steady_clock::now();
    solved = findVcfReference(s.reference, colour, &figures.move);
    figures.moved = solved;
    if (!solved) {
        Move chosen{-1, -1, colour};
        value = static_cast<int>(
            referenceNegamax(s.reference, kRootDepth, colour, &chosen, kMinimumLevel));
        figures.moved = chosen.x >= 0;
        if (figures.moved) figures.move = chosen;
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.randomState = s.random.state;
    figures.nodes = s.reference.counters.negamaxNodes - before.negamaxNodes;
    figures.vcfCalls = s.reference.counters.vcfCalls - before.vcfCalls;
    figures.threatRecords = s.reference.counters.threatRecords - before.threatRecords;
    return figures;
}

// The fast search's root value from a fresh table and generator, as its think met it after
// the solver found no win; not timed.
int fastRootValue(Searchers& s, Colour colour) {
    s.random = RandomSource{};
    clearSearch(s.fast);
    Move chosen{-1, -1, colour};
    return negamax(s.fast, kRootDepth, colour, &chosen);
}

enum class HardMode { Fast, Both, Reference };

// What one position of the hard suite gave: the fast think (not in Reference mode), and the
// reference one where it ran. Plain data, so that a child process can hand it back over a pipe.
struct HardRow {
    Figures fast, reference;
    bool referenceRan, solved;  // solved: the reference solver found a win, so there is no value
    int referenceValue, fastValue;
};

// Both mode compares the reference search only where the suite says it finishes; Reference mode
// runs it on every position.
HardRow measureHard(Searchers& s, const HardPosition& entry, HardMode mode) {
    HardRow row{};
    if (mode != HardMode::Reference) row.fast = thinkOnce(s, entry.colour, false, true);
    row.referenceRan =
        mode == HardMode::Reference || (mode == HardMode::Both && referenceFinishes(entry));
    if (row.referenceRan) {
        row.reference = referenceThinkWithValue(s, entry.colour, row.solved, row.referenceValue);
        if (!row.solved && mode == HardMode::Both) row.fastValue = fastRootValue(s, entry.colour);
    }
    return row;
}

// A child process that measures the positions of the suite from one on, in order, and sends
// each row over a pipe as it finishes it. It keeps its tables warm from position to position,
// as one process does, so that its figures are those of a run without a limit; only its first
// position pays for the copies of the pages it writes.
struct HardWorker {
    pid_t pid = -1;
    int rows = -1;  // the pipe's reading end
};

HardWorker startHardWorker(Searchers& s, const std::vector<HardPosition>& suite, std::size_t first,
                           HardMode mode) {
    int ends[2];
    if (pipe(ends) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        close(ends[0]);
        for (std::size_t i = first; i < suite.size(); ++i) {
            layHardPosition(s.position, suite[i].stones, &s.cache);
            HardRow row = measureHard(s, suite[i], mode);
            if (write(ends[1], &row, sizeof row) != static_cast<ssize_t>(sizeof row)) _exit(1);
        }
        _exit(0);
    }
    close(ends[1]);
    return {pid, ends[0]};
}

void stopHardWorker(HardWorker& worker, bool force) {
    if (worker.pid < 0) return;
    if (force) kill(worker.pid, SIGKILL);
    close(worker.rows);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker = {};
}

// The worker's next row, or false when it has not sent it within `limit` seconds; the worker
// is stopped then. Exits when the worker fails in any other way, since no later row of it
// could be trusted.
bool receiveHardRow(HardWorker& worker, int limit, const char* name, HardRow& row) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&row);
    while (got < sizeof row) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{worker.rows, POLLIN, 0};
        int polled = poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            stopHardWorker(worker, true);
            return false;
        }
        ssize_t n = polled > 0 ? read(worker.rows, bytes + got, sizeof row - got) : -1;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "%s: the measuring process failed\n", name);
            std::exit(2);
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Every position of the suite through the fast search, fresh; with `both`, through the reference
// one too where it finishes, comparing move, root value and generator state; with `reference`,
// the reference one alone on every position, whatever the suite says of it. With a limit (in
// seconds, 0 for none), a position that takes longer is named and left out of the totals.
int hard(const std::string& path, HardMode mode, int limit) {
    // A line at a time: one position may take minutes, and a run is watched as it goes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<HardPosition> suite;
    if (!readHardSuite(path, suite)) return 2;
    auto s = makeSearchers();
    bool both = mode == HardMode::Both;
    if (limit > 0) {
        std::printf(
            "%zu positions of %s, each given %d s; one that takes longer is named and left out "
            "of the totals (--limit 0 waits for every one)\n",
            suite.size(), path.c_str(), limit);
    }
    std::printf("%-34s %6s %10s %7s %11s %10s%s\n", "position", "move", "nodes", "vcf", "records",
                "ms", both ? "  | reference:  move      nodes     vcf     records         ms" : "");
    // Every position is laid once before any is measured, so that a bad line stops the run at
    // once and a worker process never meets one; without the line scans' cache, which the
    // measured thinks find as they left it.
    for (const HardPosition& entry : suite) {
        if (!layHardPosition(s->position, entry.stones)) {
            std::fprintf(stderr, "%s: bad stones\n", entry.name.c_str());
            return 2;
        }
    }
    Totals fastTotals, referenceTotals;
    std::vector<double> fastTimes, comparedFast, comparedReference;
    std::vector<std::string> unfinished;
    std::string slowest;
    double slowestSeconds = -1;
    int mismatches = 0, fastOnly = 0;
    HardWorker worker;
    for (std::size_t i = 0; i < suite.size(); ++i) {
        const HardPosition& entry = suite[i];
        HardRow row{};
        std::printf("%-34s", entry.name.c_str());
        if (limit > 0) {
            if (worker.pid < 0) worker = startHardWorker(*s, suite, i, mode);
            if (!receiveHardRow(worker, limit, entry.name.c_str(), row)) {
                unfinished.push_back(entry.name);
                std::printf("  not finished in %d s\n", limit);
                continue;
            }
        } else {
            layHardPosition(s->position, entry.stones, &s->cache);
            row = measureHard(*s, entry, mode);
        }
        if (mode == HardMode::Reference) {
            referenceTotals.add(row.reference);
            printFigures(row.reference);
            if (!row.solved) std::printf("  value %d", row.referenceValue);
            std::printf("\n");
            continue;
        }
        const Figures& fast = row.fast;
        fastTotals.add(fast);
        fastTimes.push_back(fast.seconds);
        if (fast.seconds > slowestSeconds) {
            slowestSeconds = fast.seconds;
            slowest = entry.name;
        }
        printFigures(fast);
        if (both && !row.referenceRan) {
            ++fastOnly;
            std::printf("  | fast only: the reference search does not finish");
        } else if (both) {
            const Figures& reference = row.reference;
            referenceTotals.add(reference);
            comparedFast.push_back(fast.seconds);
            comparedReference.push_back(reference.seconds);
            std::printf("  |");
            printFigures(reference);
            std::printf("  x%.0f", fast.seconds > 0 ? reference.seconds / fast.seconds : 0.0);
            bool same = fast.moved == reference.moved && fast.move.x == reference.move.x &&
                        fast.move.y == reference.move.y &&
                        fast.randomState == reference.randomState;
            if (!row.solved) {
                std::printf("  value %d", row.referenceValue);
                if (row.fastValue != row.referenceValue) {
                    same = false;
                    std::printf(" (fast %d)", row.fastValue);
                }
            }
            if (!same) {
                ++mismatches;
                std::printf("  MISMATCH");
            }
        }
        std::printf("\n");
    }
    if (mode == HardMode::Reference) {
        printTotals("reference", referenceTotals);
    } else if (!fastTimes.empty()) {
        printTotals("fast", fastTotals);
        std::sort(fastTimes.begin(), fastTimes.end());
        std::printf(
            "fast: slowest %.2f ms (%s), 99.9th percentile %.2f ms, 99th %.2f ms, median %.3f "
            "ms\n",
            slowestSeconds * 1000, slowest.c_str(), percentile(fastTimes, 0.999) * 1000,
            percentile(fastTimes, 0.99) * 1000, percentile(fastTimes, 0.5) * 1000);
    }
    if (both) {
        printTotals("reference", referenceTotals);
        if (!comparedReference.empty()) compareTimes(comparedFast, comparedReference);
        std::printf("positions %zu, compared %zu, fast only %d, mismatches %d\n", suite.size(),
                    comparedReference.size(), fastOnly, mismatches);
    }
    stopHardWorker(worker, false);
    if (limit > 0) {
        std::printf("not finished in %d s: %zu of %zu", limit, unfinished.size(), suite.size());
        for (std::size_t i = 0; i < unfinished.size(); ++i)
            std::printf("%s%s", i == 0 ? " (" : ", ", unfinished[i].c_str());
        std::printf("%s\n", unfinished.empty() ? "" : ")");
    }
    return mismatches == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quintet

// The default hard suite holds boards on which no think of the brain has been seen to end, so a
// run of it gives each position this many seconds unless told otherwise.
constexpr int kDefaultHardLimit = 60;

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [fast|reference|both|replay FILE [GAMES]|hard [FILE] [both|reference] "
                 "[--limit SECONDS]]\n(--help explains each)\n",
                 program);
    return 2;
}

int help(const char* program) {
    std::printf(
        "usage: %s [fast|reference|both|replay FILE [GAMES]|hard [FILE] [both|reference] "
        "[--limit SECONDS]]\n\n"
        "  fast (default)  the bench suite through the brain's search: per-position figures,\n"
        "                  totals and a signature of all moves, nodes, solver calls and records\n"
        "  reference       the same through the reference search\n"
        "  both            both searches side by side; exit 1 if a move or generator state "
        "differs\n"
        "  replay FILE [GAMES]\n"
        "                  both searches on every position of the games in FILE (one game a "
        "line,\n"
        "                  \"x,y x,y ...\", as match.py --moves-out writes them)\n"
        "  hard [FILE] [both|reference] [--limit SECONDS]\n"
        "                  a fresh think on each position of the hard suite FILE, by default\n"
        "                  %s;\n"
        "                  with both, the reference too where the suite says it finishes, "
        "compared;\n"
        "                  with reference, the reference alone. Without FILE each position gets "
        "%d s,\n"
        "                  with FILE no limit unless --limit is given; a position not finished "
        "in\n"
        "                  time is named and left out of the totals\n\n"
        "examples:\n"
        "  %s both\n"
        "  %s hard\n"
        "  %s hard bench/hard_suite.txt --limit 10\n",
        program, QUINTET_HARD_SUITE, kDefaultHardLimit, program, program, program);
    return 0;
}

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "fast";
    if (mode == "--help" || mode == "-h") return help(argv[0]);
    if (mode == "hard") {
        std::vector<std::string_view> words;
        int limit = -1;
        for (int i = 2; i < argc; ++i) {
            if (std::string_view(argv[i]) != "--limit") {
                words.push_back(argv[i]);
                continue;
            }
            char* end = nullptr;
            long seconds = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
            if (end == nullptr || *end != '\0' || seconds < 0 || seconds > 86400)
                return usage(argv[0]);
            limit = static_cast<int>(seconds);
            ++i;
        }
        // "hard both" takes the default suite, as "hard FILE both" takes FILE.
        quintet::HardMode searches = quintet::HardMode::Fast;
        if (!words.empty() && (words.back() == "both" || words.back() == "reference")) {
            searches =
                words.back() == "both" ? quintet::HardMode::Both : quintet::HardMode::Reference;
            words.pop_back();
        }
        if (words.size() > 1) return usage(argv[0]);
        std::string path = words.empty() ? QUINTET_HARD_SUITE : std::string(words[0]);
        if (limit < 0) limit = words.empty() ? kDefaultHardLimit : 0;
        return quintet::hard(path, searches, limit);
    }
    if (mode == "replay" && argc > 2)
        return quintet::replay(argv[2], argc > 3 ? std::atoi(argv[3]) : 1 << 30);
    if (mode != "fast" && mode != "reference" && mode != "both") return usage(argv[0]);
    return quintet::run(mode);
}
