// The checks that every fuzz target of the command loop makes on a session: each reply line is
// one the brain may write, each move reply lands on a cell that was empty, every think of the
// brain's search leaves the Position unchanged and takes no more than a second of the optimised
// build's time, and the final Position equals one rebuilt from its cells and one more think
// leaves it unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "eval/position.h"
#include "protocol/engine.h"

namespace fuzzcheck {

// The last stone placed while the output had a given length, that is the last stone of the
// command whose reply starts there: for a move reply, the brain's own stone.
struct Placement {
    quintet::Move move;
    int previous = 0;            // what the cell held before
    std::size_t outputSize = 0;  // length of the output when the command ran
};

// What the link-time wrapper of setCell sees (see CMakeLists.txt): every stone goes through it.
struct Recorder {
    const std::string* output = nullptr;  // null while the harness places stones itself
    std::vector<Placement> placements;
    void (*beforeStone)() = nullptr;  // a target's own hook, which may throw to drop a session
};

extern Recorder gRecorder;

// The name in each failure message, so a log tells which target found it.
extern const char* gTargetName;

[[noreturn]] void fail(const char* what, std::string_view detail = {});

// What a session leaves behind: the Engine and its replies, and the answer of one more think on
// the final position.
struct Session {
    quintet::Engine* engine = nullptr;
    std::string output;
    quintet::Move finalMove;
    bool finalMoved = false;
    int furtherThinkDepth = 0;  // the depth of that think; 0 for the Engine's own
};

// Puts an Engine kept for the fuzzer's whole run back where a fresh one starts: an empty board,
// colour 1, size 20 and the program-start generator. Its search tables stay filled, as they do
// from one game to the next in a brain process that a manager keeps; they change no reply.
// Building an Engine per input would cost more than most inputs: its tables are megabytes.
void startGame(quintet::Engine& engine);

// Runs the bytes through the command loop of the session's Engine, set up by the caller, and
// checks everything above; any fault aborts.
void runAndCheck(Session& session, std::string_view bytes);

// Every field of a Position follows from its cells alone, whatever order the stones came and went
// in, and every Position starts from the zero bytes of clearPosition, padding included; only the
// owner's line cache, which changes no result, may differ.
bool samePosition(const quintet::Position& a, const quintet::Position& b);

}  // namespace fuzzcheck
