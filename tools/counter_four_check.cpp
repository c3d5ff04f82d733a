// Checks the counter-four property of tests/counter_four_lines.h on every content of every line
// length the board has (3^L contents for each L from 5 to 20; shorter lines hold no Threat),
// with both colours as the attacker. Prints one line per length and the totals; the status is
// non-zero when a defender Threat through the defender's square appears that the walk before
// the attacker's stone lacks.
//
//   counter_four_check [longest length, default 20] [threads, default the cores]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "counter_four_lines.h"

namespace quintet {
namespace {

// The contents of one length are cut into chunks by the values of their last positions.
constexpr int kChunkPositions = 8;

CounterFourTally checkLength(int length, int threads) {
    int fixed = length > kChunkPositions + 4 ? kChunkPositions : 0;
    int free = length - fixed;
    uint64_t chunks = 1;
    for (int i = 0; i < fixed; ++i) chunks *= 3;
    std::atomic<uint64_t> next{0};
    std::mutex merge;
    CounterFourTally total;
    auto work = [&] {
        CounterFourTally tally;
        LineContent line{};
        for (uint64_t chunk; (chunk = next.fetch_add(1)) < chunks;) {
            setContent(line, length, 0);
            uint64_t high = chunk;
            for (int i = free; i < length; ++i, high /= 3) {
                line.codes[i] = static_cast<int8_t>(high % 3);
            }
            do {
                checkCounterFour(line, tally);
            } while (nextContent(line, free));
        }
        std::lock_guard<std::mutex> lock(merge);
        total.add(tally);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& thread : pool) thread.join();
    return total;
}

}  // namespace
}  // namespace quintet

int main(int argc, char** argv) {
    using namespace quintet;
    int longest = argc > 1 ? std::atoi(argv[1]) : kBoardSize;
    int threads =
        argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency());
    if (longest < 1 || longest > kBoardSize || threads < 1) {
        std::fprintf(stderr, "usage: counter_four_check [longest length 1-%d] [threads]\n",
                     kBoardSize);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    CounterFourTally total;
    for (int length = 5; length <= longest; ++length) {
        auto begin = std::chrono::steady_clock::now();
        CounterFourTally tally = checkLength(length, threads);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf(
            "length %2d: %12lld lines %13lld tries %12lld through b %10lld stones adding"
            " elsewhere %lld violations %8.1f s\n",
            length, static_cast<long long>(tally.lines), static_cast<long long>(tally.tries),
            static_cast<long long>(tally.throughB), static_cast<long long>(tally.newElsewhere),
            static_cast<long long>(tally.violations), seconds);
        std::fflush(stdout);
        total.add(tally);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "total: %lld lines, %lld tries, %lld defender Threats through b checked, %lld "
        "attacker stones adding a defender Threat elsewhere, %lld violations, %.1f s on "
        "%d threads\n",
        static_cast<long long>(total.lines), static_cast<long long>(total.tries),
        static_cast<long long>(total.throughB), static_cast<long long>(total.newElsewhere),
        static_cast<long long>(total.violations), seconds, threads);
    if (!total.firstNewElsewhere.empty()) {
        std::printf("first stone adding a defender Threat elsewhere: %s\n",
                    total.firstNewElsewhere.c_str());
    }
    if (total.violations != 0) {
        std::printf("first violation: %s\n", total.firstViolation.c_str());
        return 1;
    }
    return 0;
}
