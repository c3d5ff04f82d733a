// The release brain under an address-space limit, as a manager that announces max_memory may
// run it. In 64 MiB it plays whole games to their end, answering every move, and exits with
// status 0: its tables are fixed-size and allocated at start, so the limit holds for any game.
// Under a limit too small for the tables it writes one line to standard error that says what it
// could not allocate and how much, nothing to standard output, and exits with a non-zero status
// instead of dying of a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "eval/board.h"

namespace quintet {
namespace {

constexpr rlim_t kMebibyte = rlim_t{1} << 20;
constexpr rlim_t kAddressSpaceLimit = 64 * kMebibyte;
constexpr int kReplyTimeoutMs = 60000;  // far beyond any think; only a hung brain reaches it

struct Brain {
    pid_t pid = -1;
    int toBrain = -1;
    int fromBrain = -1;
    int errors = -1;
    std::string pending;  // read but not yet taken as a line
};

// The brain with its address space limited before exec, so the limit covers its whole life.
Brain startLimited(rlim_t bytes) {
    int in[2];
    int out[2];
    int err[2];
    Brain brain;
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return brain;
    brain.pid = fork();
    if (brain.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        execl(QUINTET_BRAIN_PATH, QUINTET_BRAIN_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    brain.toBrain = in[1];
    brain.fromBrain = out[0];
    brain.errors = err[0];
    return brain;
}

bool send(Brain& brain, const std::string& line) {
    std::string text = line + "\n";
    return write(brain.toBrain, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The next reply line without its line end; empty when the brain closed its output or hung.
std::string readLine(Brain& brain) {
    while (true) {
        std::size_t end = brain.pending.find('\n');
        if (end != std::string::npos) {
            std::string line = brain.pending.substr(0, end);
            brain.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        pollfd ready{brain.fromBrain, POLLIN, 0};
        if (poll(&ready, 1, kReplyTimeoutMs) <= 0) return {};
        char buffer[4096];
        ssize_t got = read(brain.fromBrain, buffer, sizeof buffer);
        if (got <= 0) return {};
        brain.pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// Everything left on a pipe until its writer closes it; the brain's output pipes close when it
// ends, so this does not wait longer than the brain lives.
std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

struct Exit {
    int status = -1;
    long peakKib = 0;    // the brain's peak resident set
    std::string output;  // standard output not read as a reply
    std::string errors;  // all of standard error
};

Exit finish(Brain& brain) {
    close(brain.toBrain);
    Exit exit;
    exit.output = brain.pending + readToEnd(brain.fromBrain);
    exit.errors = readToEnd(brain.errors);
    close(brain.fromBrain);
    close(brain.errors);
    rusage usage{};
    if (wait4(brain.pid, &exit.status, 0, &usage) == brain.pid) exit.peakKib = usage.ru_maxrss;
    return exit;
}

bool parseMove(const std::string& line, int& x, int& y) {
    char rest = 0;
    return std::sscanf(line.c_str(), "%d,%d%c", &x, &y, &rest) == 2 && x >= 0 && x < kBoardSize &&
           y >= 0 && y < kBoardSize;
}

// Whether the stone on (x, y) is part of five or more in a row.
bool makesFive(const std::vector<int>& cells, int x, int y) {
    constexpr int kDirections[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    Colour colour = cells[cellIndex(x, y)];
    for (const auto& direction : kDirections) {
        int run = 1;
        for (int sign = -1; sign <= 1; sign += 2) {
            int cx = x + sign * direction[0];
            int cy = y + sign * direction[1];
            while (cx >= 0 && cx < kBoardSize && cy >= 0 && cy < kBoardSize &&
                   cells[cellIndex(cx, cy)] == colour) {
                ++run;
                cx += sign * direction[0];
                cy += sign * direction[1];
            }
        }
        if (run >= 5) return true;
    }
    return false;
}

// A random empty cell within two of a stone, drawn from a seeded generator.
bool opponentMove(const std::vector<int>& cells, std::mt19937& random, int& x, int& y) {
    std::vector<int> near;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cells[cell] != 0) continue;
        int cx = cell / kBoardSize;
        int cy = cell % kBoardSize;
        bool found = false;
        for (int dx = -2; dx <= 2 && !found; ++dx) {
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                int nx = cx + dx;
                int ny = cy + dy;
                found = nx >= 0 && nx < kBoardSize && ny >= 0 && ny < kBoardSize &&
                        cells[cellIndex(nx, ny)] != 0;
            }
        }
        if (found) near.push_back(cell);
    }
    if (near.empty()) return false;
    int cell = near[random() % near.size()];
    x = cell / kBoardSize;
    y = cell % kBoardSize;
    return true;
}

// One game from BEGIN to a five or a full board; returns the brain's move count.
int playGame(Brain& brain, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> cells(kCellCount, 0);
    int moves = 0;
    std::string command = "BEGIN";
    while (true) {
        EXPECT_TRUE(send(brain, command));
        std::string reply = readLine(brain);
        int x = 0;
        int y = 0;
        if (!parseMove(reply, x, y)) {
            ADD_FAILURE() << "after \"" << command << "\" the brain answered \"" << reply << "\"";
            return moves;
        }
        if (cells[cellIndex(x, y)] != 0) {
            ADD_FAILURE() << "a move on a stone: " << reply;
            return moves;
        }
        cells[cellIndex(x, y)] = 1;
        ++moves;
        if (makesFive(cells, x, y)) return moves;
        if (!opponentMove(cells, random, x, y)) return moves;
        cells[cellIndex(x, y)] = 2;
        if (makesFive(cells, x, y)) return moves;
        command = "TURN " + std::to_string(x) + "," + std::to_string(y);
    }
}

class MemoryLimit : public ::testing::Test {
  protected:
    void SetUp() override {
        // A brain that died must fail our writes, not kill the test.
        signal(SIGPIPE, SIG_IGN);
    }
};

TEST_F(MemoryLimit, TheBrainPlaysWholeGamesInSixtyFourMebibytes) {
    Brain brain = startLimited(kAddressSpaceLimit);
    ASSERT_GT(brain.pid, 0);
    ASSERT_TRUE(send(brain, "START 20"));
    ASSERT_EQ(readLine(brain), "OK") << "the brain did not start under the limit";
    ASSERT_TRUE(send(brain, "INFO max_memory 67108864"));
    int moves = 0;
    for (unsigned game = 0; game < 3; ++game) {
        if (game > 0) {
            ASSERT_TRUE(send(brain, "START 20"));
            ASSERT_EQ(readLine(brain), "OK");
        }
        moves += playGame(brain, 2026 + game);
    }
    ASSERT_TRUE(send(brain, "END"));
    Exit exit = finish(brain);
    EXPECT_TRUE(WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0)
        << "wait status " << exit.status;
    EXPECT_EQ(exit.errors, "");
    std::printf("%d moves under a %llu MiB address-space limit, peak resident set %ld KiB\n", moves,
                static_cast<unsigned long long>(kAddressSpaceLimit >> 20), exit.peakKib);
}

// Each limit is below what the tables take, so the brain cannot start: the proof that the limit
// bites. The line must name a size that the limit could not hold and that the 64 MiB above did.
TEST_F(MemoryLimit, TooSmallALimitEndsTheBrainWithOneLineOnStandardError) {
    constexpr std::string_view kPrefix = "pbrain-quintet: cannot allocate the search tables (";
    constexpr std::string_view kSuffix = " MiB)\n";
    for (rlim_t mebibytes : {rlim_t{8}, rlim_t{32}}) {
        SCOPED_TRACE(testing::Message() << mebibytes << " MiB");
        Brain brain = startLimited(mebibytes * kMebibyte);
        ASSERT_GT(brain.pid, 0);
        send(brain, "START 20");
        Exit exit = finish(brain);
        EXPECT_EQ(exit.output, "");
        ASSERT_TRUE(WIFEXITED(exit.status)) << "wait status " << exit.status;
        EXPECT_NE(WEXITSTATUS(exit.status), 0);
        const std::string& line = exit.errors;
        ASSERT_TRUE(line.starts_with(kPrefix) && line.ends_with(kSuffix)) << line;
        std::string size(
            line.substr(kPrefix.size(), line.size() - kPrefix.size() - kSuffix.size()));
        ASSERT_FALSE(size.empty()) << line;
        ASSERT_EQ(size.find_first_not_of("0123456789"), std::string::npos) << line;
        EXPECT_GT(std::stoull(size), mebibytes) << line;
        EXPECT_LE(std::stoull(size), kAddressSpaceLimit / kMebibyte) << line;
    }
}

}  // namespace
}  // namespace quintet
