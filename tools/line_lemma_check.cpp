// Checks a property of tests/line_lemmas.h on every content of every line length the board has
// (3^L contents for each L from 5 to 20; shorter lines hold no pattern that either property
// reads). Prints one line per length and the totals; the status is non-zero on a violation.
//
//   line_lemma_check counter-four|line-drop [longest length, default 20] [threads, default the
//   cores]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "line_lemmas.h"

namespace quintet {
namespace {

// The contents of one length are cut into chunks by the values of their last positions.
constexpr int kChunkPositions = 8;

// Runs check on all 3^length contents of one line length. Workers draw chunk numbers from a shared
// counter, fill private tallies and merge them at the end. Tally needs a default state, an order
// field and add; check is called from several threads at once, so it must keep its results in the
// tally it is handed.
template <typename Tally, typename Check>
Tally checkLength(int length, int threads, Check&& check) {
    // Up to length 12 nothing is fixed and one chunk holds the whole length, so a single thread
    // does the work. Length 13 fixes 8 positions and leaves 5 free: 6561 chunks of 243 contents
    // each.
    int fixed = length > kChunkPositions + 4 ? kChunkPositions : 0;
    int free = length - fixed;
    uint64_t chunks = 1;
    for (int i = 0; i < fixed; ++i) chunks *= 3;
    std::atomic<uint64_t> next{0};
    std::mutex merge;
    Tally total;
    auto work = [&] {
        Tally tally;
        LineContent line{};
        for (uint64_t chunk; (chunk = next.fetch_add(1)) < chunks;) {
            // The length sits above bit 40 and the chunk, at most 6560, below it, so the value
            // ranks chunks by length and then by number, whichever thread took them.
            tally.order = static_cast<uint64_t>(length) << 40 | chunk;
            setContent(line, length, 0);
            uint64_t high = chunk;
            // The chunk's base-3 digits fill the fixed positions, lowest digit first. At length
            // 13, chunk 5 gives codes[5] = 2, codes[6] = 1 and 0 in the rest.
            for (int i = free; i < length; ++i, high /= 3) {
                line.codes[i] = static_cast<int8_t>(high % 3);
            }
            // The check comes before the step, so the chunk's starting content is counted too.
            do {
                check(line, tally);
            } while (nextContent(line, free));
        }
        // Taken once per worker, after its last chunk, so the checking loop runs without a lock.
        // The merge order varies from run to run.
        std::lock_guard<std::mutex> lock(merge);
        total.add(tally);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    // The workers hold references to this function's locals, so all must have ended before total
    // is returned.
    for (std::thread& thread : pool) thread.join();
    return total;
}

// int64_t may be long on some platforms, while %lld needs long long.
long long big(int64_t n) {
    return static_cast<long long>(n);
}

// Ends without a newline, because checkEveryLength appends the time to the same line.
void printCounterFour(const char* label, const CounterFourTally& t) {
    std::printf(
        "%s %lld lines, %lld Threats listed, %lld not a pair of the owner's, %lld tries, "
        "%lld defender Threats through b checked, %lld attacker stones adding a defender "
        "Threat elsewhere, %lld violations",
        label, big(t.lines), big(t.threats), big(t.malformedThreats), big(t.tries), big(t.throughB),
        big(t.newElsewhere), big(t.violations));
}

void printLineDrop(const char* label, const LineDropTally& t) {
    std::printf(
        "%s %lld lines, %lld holding a five or an open four, %lld stones checked, largest "
        "drop %d (bound %d), %lld violations",
        label, big(t.lines), big(t.shapeLines), big(t.stones), t.largestDrop, kMostLineDrop,
        big(t.violations));
}

// Tally appears in no parameter, so the caller must name it; the other two types are deduced.
template <typename Tally, typename Check, typename Print>
Tally checkEveryLength(int longest, int threads, Check&& check, Print&& print) {
    auto start = std::chrono::steady_clock::now();
    Tally total;
    for (int length = 5; length <= longest; ++length) {
        auto begin = std::chrono::steady_clock::now();
        Tally tally = checkLength<Tally>(length, threads, check);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        char label[32];
        std::snprintf(label, sizeof label, "length %2d:", length);
        print(label, tally);
        std::printf(", %.1f s\n", seconds);
        // Each length has three times the contents of the one before, so finished lines are pushed
        // out before the longer wait.
        std::fflush(stdout);
        total.add(tally);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    print("total:", total);
    std::printf(", %.1f s on %d threads\n", seconds, threads);
    return total;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
    using namespace quintet;
    std::string_view mode = argc > 1 ? argv[1] : "";
    int longest = argc > 2 ? std::atoi(argv[2]) : kBoardSize;
    // hardware_concurrency may return 0 when the count is unknown; that fails the check below and
    // ends in the usage text, as does a non-numeric argument, which atoi turns into 0.
    int threads =
        argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::thread::hardware_concurrency());
    if ((mode != "counter-four" && mode != "line-drop") || longest < 1 || longest > kBoardSize ||
        threads < 1) {
        std::fprintf(stderr,
                     "usage: line_lemma_check counter-four|line-drop [longest length 1-%d] "
                     "[threads]\n",
                     kBoardSize);
        return 2;
    }
    if (mode == "counter-four") {
        CounterFourTally total = checkEveryLength<CounterFourTally>(
            longest, threads, checkCounterFour, printCounterFour);
        // Reported for information only: these stones do not affect the exit status.
        if (!total.firstNewElsewhere.text.empty()) {
            std::printf("first stone adding a defender Threat elsewhere: %s\n",
                        total.firstNewElsewhere.text.c_str());
        }
        if (total.malformedThreats != 0) {
            std::printf("first Threat that is no pair of its owner's: %s\n",
                        total.firstMalformed.text.c_str());
        }
        // A malformed Threat fails the run even when no violation was counted.
        if (total.violations == 0 && total.malformedThreats == 0) return 0;
        if (total.violations != 0) {
            std::printf("first violation: %s\n", total.firstViolation.text.c_str());
        }
        return 1;
    }
    LineDropTally total =
        checkEveryLength<LineDropTally>(longest, threads, checkLineDrop, printLineDrop);
    // Printed on passing runs as well, since a largest drop within the bound is a result in
    // itself.
    if (!total.largestAt.text.empty()) {
        std::printf("first largest drop: %s\n", total.largestAt.text.c_str());
    }
    if (total.violations == 0) return 0;
    std::printf("first violation: %s\n", total.firstViolation.text.c_str());
    return 1;
}
