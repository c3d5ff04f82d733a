// The session checks shared by the fuzz targets, and the link-time wrappers of setCell and of
// the brain's think that let them watch every stone and time every think.
#include "checks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/command_loop.h"
#include "protocol/input.h"
#include "search/search.h"
#include "session_mutator.h"

// Plays one fuzz input through the command loop and aborts the process at the first rule the brain
// breaks. While the loop runs, the setCell wrapper notes in gRecorder which stone was placed at
// which length of the output; afterwards each move reply is matched to its stone by that offset.
// Then the final board is rebuilt from its cells, compared with the engine's, and thought on once
// more. The __wrap_ and __real_ names follow the linker's --wrap option, so they must equal the
// mangled signatures exactly. startGame has to run before runAndCheck where an engine is kept from
// one input to the next.
extern "C" void __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(quintet::Position& position,
                                                                     const quintet::Move& move);
extern "C" void __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveERNS_11StoneChangeE(
    quintet::Position& position, const quintet::Move& move, quintet::StoneChange& change);
extern "C" bool __real__ZN7quintet5thinkERNS_6SearchERNS_4MoveEi(quintet::Search& search,
                                                                 quintet::Move& move, int depth);

namespace fuzzcheck {

// Global because the wrappers must keep the signatures of the functions they replace and so cannot
// be handed a session.
Recorder gRecorder;
const char* gTargetName = "fuzz";

// Does not return: std::abort ends the run, so callers go on as if the condition held. The detail
// is printed by its length, as a string_view need not end in a null byte.
void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s: %s: %.*s\n", gTargetName, what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// Compares whole objects byte by byte, leaving out only the cache field, which the copy of b takes
// over from a. memcmp sees padding too, hence memcpy rather than assignment for the copy. The
// static buffer is overwritten by each call, so calls must not overlap.
bool samePosition(const quintet::Position& a, const quintet::Position& b) {
    static quintet::Position other;
    std::memcpy(&other, &b, sizeof other);
    other.cache = a.cache;
    return std::memcmp(&a, &other, sizeof a) == 0;
}

}  // namespace fuzzcheck

namespace {

using fuzzcheck::fail;
using fuzzcheck::gRecorder;
using fuzzcheck::Placement;
using quintet::cellIndex;
using quintet::kBoardSize;
using quintet::kCellCount;
using quintet::Move;
using quintet::Position;

// A think of the brain's search that takes longer than a second in the optimised build is a
// finding: a manager's usual turn is five seconds, and the search has no clock of its own. The
// fuzz build (ASan, UBSan, coverage) ran the slowest thinks of five crowded boards 3.1 to 3.6
// times slower than the optimised build, so the limit here is four seconds.
constexpr auto kThinkLimit = std::chrono::seconds(1);
constexpr int kFuzzBuildSlowdown = 4;

bool onBoard(int coordinate) {
    return coordinate >= 0 && coordinate < kBoardSize;
}

// An index off the board would land in the Position's other arrays, unseen by ASan.
void checkStone(const Move& move) {
    // Colour 0 passes here; checkMoveReply rejects it for a stone that answers a command.
    if (!onBoard(move.x) || !onBoard(move.y) || move.colour < 0 || move.colour > 2) {
        char text[64];
        std::snprintf(text, sizeof text, "{%d, %d, %d}", move.x, move.y, move.colour);
        fail("setCell with a move off the board or a colour outside 0..2", text);
    }
}

}  // namespace

// The search's trial stones, which it puts back with restoreCell.
extern "C" void __wrap__ZN7quintet7setCellERNS_8PositionERKNS_4MoveERNS_11StoneChangeE(
    Position& position, const Move& move, quintet::StoneChange& change) {
    // Trial stones are checked but not recorded, or they could replace the stone that a reply is
    // matched to.
    checkStone(move);
    __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveERNS_11StoneChangeE(position, move, change);
}

extern "C" void __wrap__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(Position& position,
                                                                     const Move& move) {
    if (gRecorder.beforeStone) gRecorder.beforeStone();
    checkStone(move);
    // Null outside the command loop, so stones laid by checkFinalPosition leave no record.
    if (gRecorder.output) {
        std::size_t size = gRecorder.output->size();
        auto& placements = gRecorder.placements;
        // One entry is kept per output length, and a later stone overwrites an earlier one. If two
        // stones are placed while the output holds the 3 bytes of "OK\n", the second remains, and
        // a reply starting at offset 3 is checked against it.
        if (placements.empty() || placements.back().outputSize != size) {
            placements.push_back({{}, 0, size});
        }
        Placement& last = placements.back();
        last.move = move;
        // Has to be read before the real setCell changes the cell, and after checkStone has shown
        // the index to be on the board.
        last.previous = position.cells[cellIndex(move.x, move.y)];
    }
    __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(position, move);
}

// Every think of the brain's search is also checked to leave the Position as it found it.
extern "C" bool __wrap__ZN7quintet5thinkERNS_6SearchERNS_4MoveEi(quintet::Search& search,
                                                                 Move& move, int depth) {
    static Position before;
    std::memcpy(&before, search.position, sizeof before);
    auto start = std::chrono::steady_clock::now();
    bool moved = __real__ZN7quintet5thinkERNS_6SearchERNS_4MoveEi(search, move, depth);
    // Taken before the comparison below, so that its cost does not count as thinking time.
    auto took = std::chrono::steady_clock::now() - start;
    if (!fuzzcheck::samePosition(before, *search.position)) fail("thinking changed the position");
    if (took > kThinkLimit * kFuzzBuildSlowdown) {
        char text[64];
        std::snprintf(text, sizeof text, "%lld ms at depth %d in the fuzz build",
                      static_cast<long long>(
                          std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                      depth);
        fail("a think of the brain's search over a second", text);
    }
    return moved;
}

namespace {

enum class LineKind { Move, Fatal, BoardError, Other };

// Lines are compared whole, without their newline: a reply reworded in the brain must be changed
// here too, or classify aborts on it.
constexpr std::string_view kFixedLines[] = {
    "OK",
    "name=\"Quintet\", version=\"1.0\", description=\"freestyle gomoku brain for the 2004 "
    "interface of the Gomocup protocol\", author=\"Quintet authors <quintet@example.org>\"",
    "ERROR Unknown Command!",
    "ERROR Unsupport size of board, supported size is 20!",
    "ERROR No empty cell!",
};
constexpr std::string_view kFatal = "ERROR Fatal Error, Protocol Mismatch!";
constexpr std::string_view kBoardError = "ERROR Error while updating board!";

// A coordinate as the brain writes it: decimal, 0 to 19, no sign and no leading zero.
bool parseCoordinate(std::string_view text, int& value) {
    // At most two digits, so the value cannot overflow: "19" gives 1 * 10 + 9 = 19 and passes,
    // "20" fails onBoard, and "07" fails on its leading zero.
    if (text.empty() || text.size() > 2) return false;
    if (text.size() == 2 && text[0] == '0') return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return onBoard(value);
}

// Splits at the first comma; in "3,4,5" the rest is "4,5", too long for a coordinate, so the line
// is refused.
bool parseMove(std::string_view line, int& x, int& y) {
    std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    return parseCoordinate(line.substr(0, comma), x) && parseCoordinate(line.substr(comma + 1), y);
}

LineKind classify(std::string_view line) {
    if (line == kFatal) return LineKind::Fatal;
    if (line == kBoardError) return LineKind::BoardError;
    for (std::string_view fixed : kFixedLines) {
        if (line == fixed) return LineKind::Other;
    }
    int x = 0;
    int y = 0;
    if (parseMove(line, x, y)) return LineKind::Move;
    fail("a reply line outside the allowed set", line);
}

const Placement* placementAt(std::size_t offset) {
    for (const Placement& placement : gRecorder.placements) {
        if (placement.outputSize == offset) return &placement;
    }
    return nullptr;
}

void checkMoveReply(std::string_view line, std::size_t offset) {
    int x = 0;
    int y = 0;
    // The result can be ignored, since classify has already parsed this line as a move.
    parseMove(line, x, y);
    const Placement* placement = placementAt(offset);
    if (!placement) fail("a move reply without a stone placed for it", line);
    const Move& move = placement->move;
    if (move.x != x || move.y != y) {
        fail("a move reply that names another cell than the stone", line);
    }
    if (move.colour != 1 && move.colour != 2) fail("a move reply placed with colour 0", line);
    if (placement->previous != 0) fail("a move reply on a cell that held a stone", line);
}

void checkReplies(const std::string& output) {
    // Also guarantees that the find in the loop below meets a newline for every line.
    if (!output.empty() && output.back() != '\n') fail("an unterminated reply line", output);
    bool expectFatal = false;
    std::size_t offset = 0;
    while (offset < output.size()) {
        std::size_t end = output.find('\n', offset);
        std::string_view line(output.data() + offset, end - offset);
        LineKind kind = classify(line);
        if (expectFatal && kind != LineKind::Fatal) {
            fail("a board error not followed by the fatal reply", line);
        }
        if (kind == LineKind::Move) checkMoveReply(line, offset);
        // The fatal reply must be the last line of the output.
        if (kind == LineKind::Fatal && end + 1 != output.size()) {
            fail("a reply after the fatal reply", output.substr(end + 1));
        }
        expectFatal = kind == LineKind::BoardError;
        offset = end + 1;
    }
    // Catches a board error on the last line, where no further turn of the loop would see the
    // flag.
    if (expectFatal) fail("a board error not followed by the fatal reply");
}

void checkFinalPosition(fuzzcheck::Session& session) {
    quintet::Engine& engine = *session.engine;
    const Position& position = engine.position;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] < 0 || position.cells[cell] > 2) fail("a cell outside 0..2");
    }
    // Without a line cache, so that every line is scanned afresh.
    auto fresh = std::make_unique<Position>();
    quintet::clearPosition(*fresh);
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] != 0) {
            // Turns the index back into coordinates: on a board of 20, cell 45 is (2, 5). The
            // stones go down in index order, not in the order played, so the evaluation must not
            // depend on that order.
            quintet::setCell(*fresh, {cell / kBoardSize, cell % kBoardSize, position.cells[cell]});
        }
    }
    if (!fuzzcheck::samePosition(position, *fresh)) {
        fail("an evaluation that differs from a fresh one");
    }

    if (engine.ownColour != 1 && engine.ownColour != 2) fail("the brain's colour is no colour");
    // From here on the fresh Position serves as a snapshot of the board before the further think.
    std::memcpy(fresh.get(), &position, sizeof position);
    Move& move = session.finalMove;
    // An answer claimed but never written would stay at -1 and fail the onBoard test below.
    move = {-1, -1, engine.ownColour};
    int depth = engine.searchDepth;
    // Zero or less keeps the engine's own depth. The saved depth is put back after the think, as
    // the engine may serve further inputs.
    if (session.furtherThinkDepth > 0) engine.searchDepth = session.furtherThinkDepth;
    session.finalMoved = engine.think(move);
    engine.searchDepth = depth;
    // The wrapper of the brain's think checks this too; the reference search's think is not
    // wrapped.
    if (!fuzzcheck::samePosition(*fresh, position)) fail("thinking changed the position");
    bool full = true;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] == 0) full = false;
    }
    // A move must be found exactly when some cell is empty, so equal values are wrong either way.
    if (session.finalMoved == full) {
        fail("thinking answered a full board with a move or the reverse");
    }
    if (session.finalMoved &&
        (!onBoard(move.x) || !onBoard(move.y) || position.cells[cellIndex(move.x, move.y)] != 0 ||
         move.colour != engine.ownColour)) {
        fail("thinking chose a cell that is not empty");
    }
}

}  // namespace

namespace fuzzcheck {

// Gives a reused engine the same board size and generator state for every input, so that earlier
// inputs do not alter its draws.
void startGame(quintet::Engine& engine) {
    engine.resetGame();
    engine.boardSize = 20;
    engine.random = {};
}

void runAndCheck(Session& session, std::string_view bytes) {
    quintet::Input input = quintet::inputFromMemory(bytes);
    quintet::Output sink{nullptr, &session.output};

    gRecorder.output = &session.output;
    // Entries of an earlier input could match offsets in this one's output.
    gRecorder.placements.clear();
    int status = quintet::commandLoop(*session.engine, input, sink);
    // Ends the recording before the checks lay stones of their own, and leaves no pointer to a
    // session that may be gone by the next input.
    gRecorder.output = nullptr;

    if (status != 0) fail("the command loop returned another status than 0");
    checkReplies(session.output);
    // Before the further think, which may draw from the generator.
    if (!session.engine->hooks) {
        // The last argument tells whether "ERROR" occurs anywhere in the replies.
        sessionmutator::rememberSession(bytes, *session.engine,
                                        session.output.find("ERROR") != std::string::npos);
    }
    checkFinalPosition(session);
}

}  // namespace fuzzcheck
