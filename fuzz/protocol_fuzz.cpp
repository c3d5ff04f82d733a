// The fuzz target of the command loop: any bytes go to two fresh Engines, one with the fast search
// and one with the literal search it must match, and the run aborts when a reply line is not one
// the brain may write, when a move reply names a cell that held a stone, when a final position's
// evaluation differs from one computed afresh, when thinking on it changes it, or when the two
// searches part ways.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "eval/position.h"
#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "protocol/input.h"
#include "reference/reference_engine.h"
#include "reference/reference_vcf.h"

// Every Engine allocates its search tables, megabytes in one block, and the fresh pages that the
// kernel maps for them cost several times the rest of an input. Freed blocks of that size are
// kept for the next Engine instead. ASan still guards their bounds; only a use of one after its
// Engine died would go unseen, and nothing here keeps a pointer past an Engine's life.
namespace {

constexpr std::size_t kRecycledSize = std::size_t{1} << 20;
constexpr int kRecycledCapacity = 4;  // the two Engines of an input, with room to spare

struct Recycled {
    void* blocks[kRecycledCapacity];
    std::size_t sizes[kRecycledCapacity];
    int count = 0;
};

Recycled gRecycled;

void* allocate(std::size_t size) {
    if (size >= kRecycledSize) {
        for (int i = 0; i < gRecycled.count; ++i) {
            if (gRecycled.sizes[i] != size) continue;
            void* block = gRecycled.blocks[i];
            --gRecycled.count;
            gRecycled.blocks[i] = gRecycled.blocks[gRecycled.count];
            gRecycled.sizes[i] = gRecycled.sizes[gRecycled.count];
            return block;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* block) {
    if (!block) return;
    std::size_t size = malloc_usable_size(block);
    if (size >= kRecycledSize && gRecycled.count < kRecycledCapacity) {
        gRecycled.blocks[gRecycled.count] = block;
        gRecycled.sizes[gRecycled.count] = size;
        ++gRecycled.count;
        return;
    }
    std::free(block);
}

}  // namespace

// The array and aligned forms keep the sanitizer's own versions, which pair among themselves.
void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}

// The link wraps setCell (see CMakeLists.txt): every stone goes through it, so the harness sees
// which stone a move reply announces and what the cell held before.
extern "C" void __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(quintet::Position& position,
                                                                     const quintet::Move& move);
// The reference solver is wrapped as well, to keep the literal search's VCF calls within bounds.
extern "C" bool __real__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(
    quintet::ReferenceSearch& search, int attacker, quintet::Move* move);

namespace {

using quintet::cellIndex;
using quintet::kBoardSize;
using quintet::kCellCount;
using quintet::Move;
using quintet::Position;

// Thinking at full depth would make each input take seconds; depth 3 still walks every part of
// both searches: the root's VCF questions, the inner nodes that the fast search keeps in its
// table, the last ply before the leaves, and the leaves.
constexpr int kFuzzDepth = 3;

// The last stone placed while the output had a given length, that is the last stone of the
// command whose reply starts there: for a move reply, the brain's own stone.
struct Placement {
    Move move;
    int previous = 0;            // what the cell held before
    int calls = 0;               // setCell calls made by the command so far
    std::size_t outputSize = 0;  // length of the output when the command ran
};

struct Recorder {
    const std::string* output = nullptr;  // null while the harness places stones itself
    std::vector<Placement> placements;
    bool budgeted = false;                              // a literal session is running
    const quintet::SearchCounters* counters = nullptr;  // the literal session's work
};

// The literal search remembers no VCF answer and has no alpha-beta bounds, so its time grows
// exponentially on some boards that fuzzing finds within minutes: one think on 89 stones took 8 s
// in this build, against 15 ms for the fast search. Its VCF solver tries the attacker's Threat
// records in every increasing order, so its work can double with each record: at 15 or fewer a
// call took under a millisecond (optimised build) on every board of a half-hour corpus, at 17
// one took 86 ms, at 31 one 0.9 s. A literal session that would start a VCF call with more, or
// that passes this many search nodes, is dropped, and its input is checked with the fast search
// alone. Both limits depend on the input only, so every run drops the same sessions.
constexpr int kLiteralVcfThreatLimit = 15;
constexpr int64_t kLiteralNodeBudget = 100000;

struct OverBudget {};

Recorder gRecorder;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "protocol_fuzz: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

bool onBoard(int coordinate) {
    return coordinate >= 0 && coordinate < kBoardSize;
}

}  // namespace

extern "C" void __wrap__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(Position& position,
                                                                     const Move& move) {
    if (gRecorder.budgeted && gRecorder.counters->negamaxNodes > kLiteralNodeBudget) {
        // This leaves the literal Engine in the middle of a think; its session is dropped whole.
        throw OverBudget{};
    }
    // An index off the board would land in the Position's other arrays, unseen by ASan.
    if (!onBoard(move.x) || !onBoard(move.y) || move.colour < 0 || move.colour > 2) {
        char text[64];
        std::snprintf(text, sizeof text, "{%d, %d, %d}", move.x, move.y, move.colour);
        fail("setCell with a move off the board or a colour outside 0..2", text);
    }
    if (gRecorder.output) {
        std::size_t size = gRecorder.output->size();
        auto& placements = gRecorder.placements;
        if (placements.empty() || placements.back().outputSize != size) {
            placements.push_back({{}, 0, 0, size});
        }
        Placement& last = placements.back();
        last.move = move;
        last.previous = position.cells[cellIndex(move.x, move.y)];
        ++last.calls;
    }
    __real__ZN7quintet7setCellERNS_8PositionERKNS_4MoveE(position, move);
}

namespace {

// The Threat records that the literal solver starts from: every stone's four lines.
int startingThreats(const Position& position, int attacker) {
    static quintet::ThreatList list;
    int8_t cells[kCellCount];
    std::memcpy(cells, position.cells, sizeof cells);
    list.count = 0;
    quintet::SearchCounters counters;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (cells[cell] != 0) {
            quintet::placeAndCollect(cells, {cell / kBoardSize, cell % kBoardSize, cells[cell]},
                                     list, counters);
        }
    }
    int count = 0;
    for (int t = 0; t < list.count; ++t) count += list.threats[t].owner == attacker;
    return count;
}

}  // namespace

extern "C" bool __wrap__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(
    quintet::ReferenceSearch& search, int attacker, Move* move) {
    if (gRecorder.budgeted &&
        startingThreats(*search.position, attacker) > kLiteralVcfThreatLimit) {
        throw OverBudget{};
    }
    return __real__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(search, attacker,
                                                                                  move);
}

namespace {

enum class LineKind { Move, Fatal, BoardError, Other };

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
    if (text.empty() || text.size() > 2) return false;
    if (text.size() == 2 && text[0] == '0') return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return onBoard(value);
}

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
        if (kind == LineKind::Fatal && end + 1 != output.size()) {
            fail("a reply after the fatal reply", output.substr(end + 1));
        }
        expectFatal = kind == LineKind::BoardError;
        offset = end + 1;
    }
    if (expectFatal) fail("a board error not followed by the fatal reply");
}

// Every field of a Position follows from its cells alone, whatever order the stones came and went
// in, and both Positions started from the zero bytes of clearPosition, padding included.
bool samePosition(const Position& a, const Position& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a session leaves behind, for the comparison of the two searches.
struct Session {
    std::unique_ptr<quintet::Engine> engine;
    std::unique_ptr<quintet::ReferenceSearch> reference;  // the literal session's search
    std::string output;
    Move finalMove;  // the answer of one more think on the final position
    bool finalMoved = false;
};

void checkFinalPosition(Session& session) {
    quintet::Engine& engine = *session.engine;
    const Position& position = engine.position;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] < 0 || position.cells[cell] > 2) fail("a cell outside 0..2");
    }
    auto fresh = std::make_unique<Position>();
    quintet::clearPosition(*fresh);
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] != 0) {
            quintet::setCell(*fresh, {cell / kBoardSize, cell % kBoardSize, position.cells[cell]});
        }
    }
    if (!samePosition(position, *fresh)) fail("an evaluation that differs from a fresh one");

    if (engine.ownColour != 1 && engine.ownColour != 2) fail("the brain's colour is no colour");
    std::memcpy(fresh.get(), &position, sizeof position);
    Move& move = session.finalMove;
    move = {-1, -1, engine.ownColour};
    session.finalMoved = engine.think(move);
    if (!samePosition(*fresh, position)) fail("thinking changed the position");
    bool full = true;
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (position.cells[cell] == 0) full = false;
    }
    if (session.finalMoved == full)
        fail("thinking answered a full board with a move or the reverse");
    if (session.finalMoved &&
        (!onBoard(move.x) || !onBoard(move.y) || position.cells[cellIndex(move.x, move.y)] != 0 ||
         move.colour != engine.ownColour)) {
        fail("thinking chose a cell that is not empty");
    }
}

Session runSession(std::string_view bytes, bool literal) {
    Session session;
    session.engine = std::make_unique<quintet::Engine>();
    session.engine->searchDepth = kFuzzDepth;
    if (literal) {
        session.reference = std::make_unique<quintet::ReferenceSearch>();
        quintet::useReferenceSearch(*session.engine, *session.reference);
        gRecorder.counters = &session.reference->counters;
    }
    quintet::Input input = quintet::inputFromMemory(bytes);
    quintet::Output sink{nullptr, &session.output};

    gRecorder.output = &session.output;
    gRecorder.placements.clear();
    int status = quintet::commandLoop(*session.engine, input, sink);
    gRecorder.output = nullptr;

    if (status != 0) fail("the command loop returned another status than 0");
    checkReplies(session.output);
    checkFinalPosition(session);
    return session;
}

// The literal session, or none when it ran out of budget.
std::unique_ptr<Session> runLiteralSession(std::string_view bytes) {
    gRecorder.budgeted = true;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(runSession(bytes, true));
    } catch (const OverBudget&) {
        gRecorder.output = nullptr;
    }
    gRecorder.budgeted = false;
    return session;
}

std::string firstDifference(const std::string& fast, const std::string& literal) {
    std::size_t line = 0;
    while (line < fast.size() && line < literal.size()) {
        std::size_t fastEnd = fast.find('\n', line);
        std::size_t literalEnd = literal.find('\n', line);
        if (fastEnd != literalEnd ||
            fast.compare(line, fastEnd - line, literal, line, fastEnd - line) != 0) {
            break;
        }
        line = fastEnd + 1;
    }
    return "fast \"" + fast.substr(line, fast.find('\n', line) - line) + "\", literal \"" +
           literal.substr(line, literal.find('\n', line) - line) + "\"";
}

void compareSessions(const Session& fast, const Session& literal) {
    if (fast.output != literal.output) {
        fail("the two searches replied differently", firstDifference(fast.output, literal.output));
    }
    const quintet::Engine& a = *fast.engine;
    const quintet::Engine& b = *literal.engine;
    if (!samePosition(a.position, b.position)) fail("the two searches left different positions");
    if (a.random.state != b.random.state) fail("the two searches drew different random numbers");
    if (fast.finalMoved != literal.finalMoved || fast.finalMove.x != literal.finalMove.x ||
        fast.finalMove.y != literal.finalMove.y) {
        fail("the two searches chose different moves on the final position");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Session fast = runSession(bytes, false);
    std::unique_ptr<Session> literal = runLiteralSession(bytes);
    if (literal) compareSessions(fast, *literal);
    return 0;
}
