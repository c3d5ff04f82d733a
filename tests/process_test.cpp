// The protocol table, run both in this process and through the real brain executable driven
// over pipes as a manager drives it; and what only a process shows: every reply flushed before
// the next command is read, exit status 0, and a closed output pipe.
// QUINTET_BRAIN, a whitespace-separated command line such as "wine64 /path/brain.exe", runs
// another build instead of the one built here; its CR LF line ends are then read as LF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol_cases.h"

extern char** environ;

namespace quintet {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a sanitizer build or an emulated one; a reply that never comes fails here.
constexpr auto kRunTimeout = std::chrono::seconds(120);
constexpr auto kReplyTimeout = std::chrono::seconds(30);

bool otherBuild() {
    return std::getenv("QUINTET_BRAIN") != nullptr;
}

std::vector<std::string> brainCommand() {
    const char* line = std::getenv("QUINTET_BRAIN");
    if (!line) return {QUINTET_BRAIN_PATH};
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line;; ++c) {
        if (*c == '\0' || std::isspace(static_cast<unsigned char>(*c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word.push_back(*c);
        }
    }
    return words;
}

std::string withLf(std::string_view text) {
    std::string converted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        converted.push_back(text[i]);
    }
    return converted;
}

void closeFile(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

struct Brain;
void stopBrain(Brain& brain);

// One running brain and our ends of its three standard streams; a test that stops early still
// closes them and reaps the brain.
struct Brain {
    ~Brain() { stopBrain(*this); }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int errors = -1;
    std::string received;  // standard output read and not yet taken as a line
    std::string errorText;
    int status = 0;
    bool exited = false;
};

bool startBrain(Brain& brain) {
    // A brain that writes to a closed pipe must fail its write, not kill us.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The brain must not inherit our ignored SIGPIPE: it has to ignore it itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> command = brainCommand();
    std::vector<char*> arguments;
    for (std::string& word : command) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    int spawned = command.empty() ? ENOENT
                                  : posix_spawnp(&brain.pid, arguments[0], &actions, &attributes,
                                                 arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    brain.input = in[1];
    brain.output = out[0];
    brain.errors = err[0];
    if (spawned != 0) {
        brain.pid = -1;
        closeFile(brain.input);
        closeFile(brain.output);
        closeFile(brain.errors);
        return false;
    }
    fcntl(brain.input, F_SETFL, O_NONBLOCK);
    return true;
}

// Waits at most until `deadline` for the brain's pipes, reads what they hold, and writes what
// it can of `pending`. A brain that stopped reading ends the writing; false on a timeout.
bool step(Brain& brain, std::string_view& pending, Clock::time_point deadline) {
    pollfd fds[3];
    int count = 0;
    if (brain.output >= 0) fds[count++] = {brain.output, POLLIN, 0};
    if (brain.errors >= 0) fds[count++] = {brain.errors, POLLIN, 0};
    if (brain.input >= 0 && !pending.empty()) fds[count++] = {brain.input, POLLOUT, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (count == 0 || left.count() <= 0) return false;
    int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == brain.input) {
            ssize_t written =
                write(brain.input, pending.data(), std::min<std::size_t>(pending.size(), 65536));
            if (written > 0) {
                pending.remove_prefix(static_cast<std::size_t>(written));
            } else if (errno != EAGAIN && errno != EINTR) {
                pending = {};
                closeFile(brain.input);
            }
            continue;
        }
        char buffer[65536];
        ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        bool isOutput = fds[i].fd == brain.output;
        if (got <= 0) {
            closeFile(isOutput ? brain.output : brain.errors);
            continue;
        }
        (isOutput ? brain.received : brain.errorText).append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool send(Brain& brain, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty() && brain.input >= 0) {
        if (!step(brain, bytes, deadline)) return false;
    }
    return true;
}

// The next line of standard output without its line end; false if none comes in time.
bool readLine(Brain& brain, std::string& line, Clock::time_point deadline) {
    std::string_view nothing;
    while (brain.received.find('\n') == std::string::npos) {
        if (brain.output < 0 || !step(brain, nothing, deadline)) return false;
    }
    std::size_t end = brain.received.find('\n');
    line = brain.received.substr(0, end);
    brain.received.erase(0, end + 1);
    if (otherBuild() && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool readToEnd(Brain& brain, Clock::time_point deadline) {
    std::string_view nothing;
    while (brain.output >= 0 || brain.errors >= 0) {
        if (!step(brain, nothing, deadline)) return false;
    }
    return true;
}

// Waits for the brain to end; one that outlives the deadline is killed.
bool waitForExit(Brain& brain, Clock::time_point deadline) {
    while (true) {
        pid_t ended = waitpid(brain.pid, &brain.status, WNOHANG);
        if (ended == brain.pid) {
            brain.exited = true;
            return true;
        }
        if (ended < 0 && errno != EINTR) return false;
        if (Clock::now() >= deadline) {
            kill(brain.pid, SIGKILL);
            brain.exited = waitpid(brain.pid, &brain.status, 0) == brain.pid;
            return false;
        }
        usleep(2000);
    }
}

void stopBrain(Brain& brain) {
    closeFile(brain.input);
    closeFile(brain.output);
    closeFile(brain.errors);
    if (brain.pid > 0 && !brain.exited) waitForExit(brain, Clock::now() + kReplyTimeout);
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool exitedWithZero(const Brain& brain) {
    return brain.exited && WIFEXITED(brain.status) && WEXITSTATUS(brain.status) == 0;
}

// The brain writes nothing but replies; an emulator may write its own notes, so only the build
// made here is held to an empty standard error.
void expectQuietErrors(const Brain& brain) {
    if (!otherBuild()) {
        EXPECT_EQ(brain.errorText, "");
    }
}

// Writes the whole input, closes it, and reads everything until the brain has ended.
void expectRun(std::string_view input, std::string_view expected) {
    Brain brain;
    ASSERT_TRUE(startBrain(brain));
    auto deadline = Clock::now() + kRunTimeout;
    bool finished = send(brain, input, deadline);
    closeFile(brain.input);
    finished = finished && readToEnd(brain, deadline);
    finished = waitForExit(brain, deadline) && finished;
    stopBrain(brain);
    ASSERT_TRUE(finished) << "the brain did not end in time";
    std::string output = otherBuild() ? withLf(brain.received) : brain.received;
    EXPECT_EQ(output, expected);
    EXPECT_TRUE(exitedWithZero(brain)) << describeStatus(brain.status);
    expectQuietErrors(brain);
}

// The ways the protocol table is run: the command loop in this process on a memory stream, or
// the real executable over pipes, each with the inputs as written or with every LF sent as CR LF.
// A case with a CR of its own is left out of the CR LF ways: that CR would change meaning once
// its LF gets a CR in front. Another build given by QUINTET_BRAIN is run over pipes alone, since
// the loop in this process is the one built here.
struct Way {
    const char* name;
    bool throughPipes;
    bool crLf;
};

constexpr Way kWays[] = {
    {"InProcess", false, false},
    {"InProcessCrLf", false, true},
    {"Pipes", true, false},
    {"PipesCrLf", true, true},
};

// One case of either table run one way; the long inputs are made only when their case runs.
struct TableRun {
    Way way;
    const ProtocolCase* written;
    const LongProtocolCase* repeated;
};

std::string_view caseName(const TableRun& run) {
    return run.written ? run.written->name : run.repeated->name;
}

std::string_view expectedOutput(const TableRun& run) {
    return run.written ? run.written->output : run.repeated->output;
}

bool holdsCr(std::string_view text) {
    return text.find('\r') != std::string_view::npos;
}

std::vector<TableRun> tableRuns() {
    std::vector<TableRun> runs;
    for (const Way& way : kWays) {
        if (otherBuild() && !way.throughPipes) continue;
        for (const ProtocolCase& c : kProtocolCases) {
            if (!way.crLf || !holdsCr(c.input)) runs.push_back({way, &c, nullptr});
        }
        for (const LongProtocolCase& c : kLongProtocolCases) {
            if (!way.crLf || !(holdsCr(c.prefix) || holdsCr(c.filler) || holdsCr(c.suffix))) {
                runs.push_back({way, nullptr, &c});
            }
        }
    }
    return runs;
}

// GoogleTest prints a run by its way and case name, not by its bytes, which hold addresses.
void PrintTo(const TableRun& run, std::ostream* out) {
    *out << run.way.name << " \"" << caseName(run) << '"';
}

std::string runName(const ::testing::TestParamInfo<TableRun>& info) {
    std::string name = std::string(info.param.way.name) + "_";
    // Signs are spelt out: "START -20" and "START +20" are two cases.
    for (char c : caseName(info.param)) {
        if (c == '-') {
            name += "minus";
        } else if (c == '+') {
            name += "plus";
        } else {
            name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        }
    }
    return name;
}

class ProtocolTable : public ::testing::TestWithParam<TableRun> {};

TEST_P(ProtocolTable, RepliesByteForByte) {
    const TableRun& run = GetParam();
    std::string input =
        run.written ? std::string(run.written->input) : longCaseInput(*run.repeated);
    if (run.way.crLf) input = withCrLf(input);
    if (run.way.throughPipes) {
        expectRun(input, expectedOutput(run));
        return;
    }
    auto engine = std::make_unique<Engine>();
    LoopRun loop = runLoop(*engine, input);
    EXPECT_EQ(loop.output, expectedOutput(run));
    EXPECT_EQ(loop.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProtocolTable, ::testing::ValuesIn(tableRuns()), runName);

// Each reply is read before the next command is written: a reply left in a buffer fails by
// timeout instead of waiting for the end of input. An empty reply means none is due; the next
// reply shows that nothing was written in between. The brain thinks once, so that its move is
// the first fallback draw.
TEST(BrainSession, EveryReplyIsFlushedBeforeTheNextCommand) {
    struct Exchange {
        std::string_view command, reply;
    };
    const Exchange session[] = {
        {"ABOUT\n",
         "name=\"Quintet\", version=\"1.0\", description=\"freestyle gomoku brain for the 2004 "
         "interface of the Gomocup protocol\", author=\"Quintet authors <quintet@example.org>\""},
        {"START 20\n", "OK"},
        {"INFO timeout_turn 1000\n", ""},
        {"INFO folder x\n", ""},
        {"START 19\n", "ERROR Unsupport size of board, supported size is 20!"},
        {"BEGIN\n", "9,9"},
        {"oops\n", "ERROR Unknown Command!"},
        {"BOARD\n10,10,2\n", ""},
        {"DONE\n", "9,10"},
        {"TURN 3;4\n", "ERROR Fatal Error, Protocol Mismatch!"},
    };
    Brain brain;
    ASSERT_TRUE(startBrain(brain));
    for (const Exchange& exchange : session) {
        SCOPED_TRACE(std::string(exchange.command));
        ASSERT_TRUE(send(brain, exchange.command, Clock::now() + kReplyTimeout));
        if (exchange.reply.empty()) continue;
        std::string line;
        ASSERT_TRUE(readLine(brain, line, Clock::now() + kReplyTimeout)) << "no reply";
        EXPECT_EQ(line, exchange.reply);
    }
    // The fatal reply ends the brain although its input is still open.
    EXPECT_TRUE(waitForExit(brain, Clock::now() + kReplyTimeout)) << "still running";
    EXPECT_TRUE(readToEnd(brain, Clock::now() + kReplyTimeout));
    EXPECT_EQ(brain.received, "");
    stopBrain(brain);
    EXPECT_TRUE(exitedWithZero(brain)) << describeStatus(brain.status);
    expectQuietErrors(brain);
}

TEST(BrainSession, InputThatEndsWithoutALineEnd) {
    Brain brain;
    ASSERT_TRUE(startBrain(brain));
    std::string line;
    ASSERT_TRUE(send(brain, "START 20\n", Clock::now() + kReplyTimeout));
    ASSERT_TRUE(readLine(brain, line, Clock::now() + kReplyTimeout));
    EXPECT_EQ(line, "OK");
    ASSERT_TRUE(send(brain, "TURN 10,10", Clock::now() + kReplyTimeout));
    closeFile(brain.input);
    ASSERT_TRUE(readLine(brain, line, Clock::now() + kReplyTimeout));
    EXPECT_EQ(line, "9,10");
    EXPECT_TRUE(readToEnd(brain, Clock::now() + kReplyTimeout));
    EXPECT_EQ(brain.received, "");
    EXPECT_TRUE(waitForExit(brain, Clock::now() + kReplyTimeout));
    stopBrain(brain);
    EXPECT_TRUE(exitedWithZero(brain)) << describeStatus(brain.status);
}

// A manager that closed the brain's output: the replies go nowhere, and the brain still reads
// its commands to the end and exits with status 0 instead of dying of SIGPIPE.
TEST(BrainSession, AClosedOutputPipeIsNotNoticed) {
    const std::string_view endings[] = {"END\n", ""};
    for (std::string_view ending : endings) {
        SCOPED_TRACE(ending.empty() ? "end of input" : "END");
        Brain brain;
        ASSERT_TRUE(startBrain(brain));
        closeFile(brain.output);
        auto deadline = Clock::now() + kRunTimeout;
        std::string commands;
        for (int i = 0; i < 50; ++i) commands += "ABOUT\nSTART 20\nBEGIN\nTURN 10,10\nbad\n";
        commands += ending;
        EXPECT_TRUE(send(brain, commands, deadline));
        closeFile(brain.input);
        EXPECT_TRUE(readToEnd(brain, deadline));
        EXPECT_TRUE(waitForExit(brain, deadline)) << "still running";
        stopBrain(brain);
        EXPECT_TRUE(exitedWithZero(brain)) << describeStatus(brain.status);
        expectQuietErrors(brain);
    }
}

}  // namespace
}  // namespace quintet
