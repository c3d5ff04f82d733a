// LLVMFuzzerCustomMutator and LLVMFuzzerCustomCrossOver over sessions as lists of lines.
#include "session_mutator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/command_loop.h"
#include "protocol/engine.h"
#include "protocol/input.h"

// Builds new inputs for libFuzzer from old ones by editing whole command lines. The mutator seeds
// a generator, draws one of 16 choices and either passes the raw bytes to libFuzzer's own mutation
// or splits them into lines, edits those, joins them and stores the result in place. The crossover
// splits two inputs the same way and joins a head of one to a tail of the other. Growing a game
// also needs a kept Engine and the one remembered session, which rememberSession overwrites and
// growGame looks up by its exact text.
extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t maxSize);

namespace sessionmutator {

// Holds until a target's initialiser sets its own depth; growGame copies it into the Engine at
// every call.
int gGrowDepth = 3;

}  // namespace sessionmutator

namespace {

using Lines = std::vector<std::string>;
using Random = std::minstd_rand;

// The last session that a target ran, and the state it left.
struct RememberedSession {
    // The key to the fields below. It starts empty, which matches nothing, because growGame looks
    // up a text of at least one line.
    std::string bytes;
    // Copied whole, so its cache pointer is still that of the Engine it came from; growGame must
    // put its own back.
    quintet::Position position;
    quintet::Colour ownColour = 1;
    int boardSize = 20;
    quintet::RandomSource random;
    bool refused = false;
};

RememberedSession& remembered() {
    static std::unique_ptr<RememberedSession> kept = std::make_unique<RememberedSession>();
    return *kept;
}

// The newline is dropped and a final one adds no empty line: "a\nb\n" and "a\nb" both give two
// lines, while "a\n\nb" gives three.
Lines splitLines(const uint8_t* data, std::size_t size) {
    Lines lines;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every line gets a newline, so an input that lacked the last one comes back a byte longer.
std::string joinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Writes the text back when it fits, else leaves the input as it was.
std::size_t store(const std::string& text, uint8_t* data, std::size_t size, std::size_t maxSize) {
    // An edit that removed the only line yields an empty text, and the input then stays as it was
    // too.
    if (text.size() > maxSize || text.empty()) return size;
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

// Gives 0 to bound - 1. A bound of 0 or less gives 0 without drawing, so callers must still check
// for an empty list before using the result as an index.
int below(Random& random, int bound) {
    return bound <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(bound));
}

bool startsWith(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word;
}

// Mostly a cell of the board, now and then one just off it or a number that overflows.
std::string coordinate(Random& random) {
    // Three draws in 16 give an odd value: 20 to 22, -1, or 4294967316, which is 2^32 + 20 and
    // would wrap to 20 in 32 bits. The other 13 give 0 to 19.
    switch (below(random, 16)) {
        case 0:
            return std::to_string(20 + below(random, 3));
        case 1:
            return "-1";
        case 2:
            return "4294967316";
        default:
            return std::to_string(below(random, 20));
    }
}

std::string turnLine(Random& random) {
    return "TURN " + coordinate(random) + "," + coordinate(random);
}

std::string stoneLine(Random& random) {
    int colour = below(random, 12);
    return coordinate(random) + "," + coordinate(random) + "," +
           std::to_string(colour < 5    ? 1
                          : colour < 10 ? 2
                                        : colour - 10);
}

std::string infoLine(Random& random) {
    static const char* const kKeys[] = {"timeout_turn", "timeout_match", "max_memory",
                                        "time_left",    "game_type",     "rule",
                                        "evaluate",     "folder",        "unknown_key"};
    static const char* const kValues[] = {"0",    "1",          "5000",       "180000",
                                          "-1",   "2147483648", "83886080",   "10,10",
                                          "C:\\", "",           "99999999999"};
    // Key and value are drawn apart, so a key often gets a value meant for another. The bounds 9
    // and 11 are the table lengths and must change with them: too small hides entries, too large
    // reads past the end.
    return std::string("INFO ") + kKeys[below(random, 9)] + " " + kValues[below(random, 11)];
}

std::string startLine(Random& random) {
    static const char* const kSizes[] = {"20", "20", "20", "15", "19", "21", "0", "-20", "x"};
    return std::string("START ") + kSizes[below(random, 9)];
}

// BOARD and DONE are drawn as separate lines, so a block may be left open or closed without having
// begun.
std::string commandLine(Random& random) {
    static const char* const kWords[] = {"BEGIN",          "END",      "ABOUT",
                                         "RESTART",        "DONE",     "BOARD",
                                         "TAKEBACK 10,10", "PLAY 9,9", "RECTSTART 20,20"};
    return kWords[below(random, 9)];
}

// Indices of the lines that satisfy `pick`.
template <typename Pick>
std::vector<int> linesWhere(const Lines& lines, Pick pick) {
    // Indices come in ascending order and hold only until a line is inserted or erased.
    std::vector<int> found;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (pick(lines[i])) found.push_back(i);
    }
    return found;
}

// Needs a leading digit and exactly two commas: "10,10,1" counts, but "TURN 10,10" and "-1,5,1" do
// not.
bool isStone(std::string_view line) {
    return !line.empty() && line[0] >= '0' && line[0] <= '9' &&
           std::count(line.begin(), line.end(), ',') == 2;
}

// A BOARD stone goes inside a block: after a BOARD line or another stone.
void insertStone(Lines& lines, Random& random) {
    std::vector<int> spots = linesWhere(
        lines, [](const std::string& line) { return startsWith(line, "BOARD") || isStone(line); });
    if (spots.empty()) {
        int at = below(random, static_cast<int>(lines.size()) + 1);
        // With no block to extend, a complete one of a single stone goes in, at any boundary
        // including the end.
        lines.insert(lines.begin() + at, {"BOARD", stoneLine(random), "DONE"});
        return;
    }
    int after = spots[below(random, static_cast<int>(spots.size()))];
    lines.insert(lines.begin() + after + 1, stoneLine(random));
}

// The caller builds the replacement first, so its random draws are spent even when no line
// matches; the lines are then untouched and the caller inserts a freshly drawn line instead.
template <typename Pick>
bool replaceOne(Lines& lines, Random& random, Pick pick, std::string replacement) {
    std::vector<int> found = linesWhere(lines, pick);
    if (found.empty()) return false;
    lines[found[below(random, static_cast<int>(found.size()))]] = std::move(replacement);
    return true;
}

bool isTurn(std::string_view line) {
    return startsWith(line, "TURN");
}
bool isStart(std::string_view line) {
    return startsWith(line, "START");
}

// The Engine that works out the brain's replies while a game grows; its tables carry over from
// one mutation to the next, which changes no reply.
quintet::Engine& growEngine() {
    static std::unique_ptr<quintet::Engine> engine = std::make_unique<quintet::Engine>();
    return *engine;
}

// Undoes cellIndex, so cell 45 is x 2, y 5, then scans the 5 x 5 square around it, clipped at the
// edges: for cell 0 that is x and y from 0 to 2.
bool nearStone(const quintet::Position& position, int cell) {
    int cx = cell / quintet::kBoardSize;
    int cy = cell % quintet::kBoardSize;
    for (int x = std::max(cx - 2, 0); x <= std::min(cx + 2, quintet::kBoardSize - 1); ++x) {
        for (int y = std::max(cy - 2, 0); y <= std::min(cy + 2, quintet::kBoardSize - 1); ++y) {
            if (position.cells[quintet::cellIndex(x, y)] != 0) return true;
        }
    }
    return false;
}

// An empty cell within two of a stone, or any empty cell when none is; false on a full board.
bool cellNearStones(const quintet::Position& position, Random& random, int& x, int& y) {
    // Both lists fill in cell order, so the same position and generator state pick the same cell.
    std::vector<int> near;
    std::vector<int> empty;
    for (int cell = 0; cell < quintet::kCellCount; ++cell) {
        if (position.cells[cell] != 0) continue;
        empty.push_back(cell);
        if (nearStone(position, cell)) near.push_back(cell);
    }
    if (empty.empty()) return false;
    const std::vector<int>& from = near.empty() ? empty : near;
    int cell = from[below(random, static_cast<int>(from.size()))];
    x = cell / quintet::kBoardSize;
    y = cell % quintet::kBoardSize;
    return true;
}

// Plays the session so far, then appends opponent moves on empty cells near the stones, each
// answered by the brain before the next is chosen, so that no move lands on a stone.
void growGame(Lines& lines, Random& random) {
    // Moves appended after an END would come too late to be played, so trailing END and empty
    // lines go first.
    while (!lines.empty() && (startsWith(lines.back(), "END") || lines.back().empty())) {
        lines.pop_back();
    }
    if (lines.empty()) lines.push_back("START 20");
    std::string text = joinLines(lines);
    quintet::Engine& engine = growEngine();
    // The Engine still holds the last grown game. It must start as the target's does, or the
    // replies worked out here would not be those the target gives.
    engine.resetGame();
    engine.boardSize = 20;
    engine.random = {};
    engine.searchDepth = sessionmutator::gGrowDepth;
    bool refused = false;
    const RememberedSession& last = remembered();
    // The text must match byte for byte. A session that ended in END, or lacked its last newline,
    // differs from the joined text and is replayed in full.
    if (last.bytes == text) {
        // The assignment overwrites the cache pointer too, so it is saved and restored; otherwise
        // this Engine would work on the other Engine's cache.
        quintet::LineEvaluationCache* cache = engine.position.cache;
        engine.position = last.position;
        engine.position.cache = cache;
        engine.ownColour = last.ownColour;
        engine.boardSize = last.boardSize;
        engine.random = last.random;
        refused = last.refused;
    } else {
        std::string replies;
        quintet::Input input = quintet::inputFromMemory(text);
        quintet::Output sink{nullptr, &replies};
        quintet::commandLoop(engine, input, sink);
        // One ERROR anywhere in the replies is enough to stop the growth.
        refused = replies.find("ERROR") != std::string::npos;
    }
    // Cells are chosen from the full 20 x 20 board, so a smaller one could be given moves outside
    // it. The lines trimmed above stay trimmed.
    if (refused || engine.boardSize != 20) return;
    int moves = 1 + below(random, 12);
    for (int i = 0; i < moves; ++i) {
        int x = 0;
        int y = 0;
        if (!cellNearStones(engine.position, random, x, y)) return;
        lines.push_back("TURN " + std::to_string(x) + "," + std::to_string(y));
        // Playing the move puts both stones in the position before the next cell is chosen. When
        // the brain makes no move, the TURN just added stays as the last line.
        if (!engine.playTurn(x, y).moved) return;
    }
}

// A start, end or the whole of a session, at line boundaries.
Lines slice(const Lines& lines, int from, int to) {
    // Takes lines from up to but not including to, which needs 0 <= from <= to <= the line count;
    // equal bounds give an empty list.
    return Lines(lines.begin() + from, lines.begin() + to);
}

}  // namespace

// The state must be the one these exact bytes led to, because growGame takes it on the strength of
// the text alone. Everything is copied, so the Engine may go on to another game.
void sessionmutator::rememberSession(std::string_view bytes, const quintet::Engine& engine,
                                     bool refused) {
    RememberedSession& session = remembered();
    session.bytes.assign(bytes);
    session.position = engine.position;
    session.ownColour = engine.ownColour;
    session.boardSize = engine.boardSize;
    session.random = engine.random;
    session.refused = refused;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    Random random(seed);
    // Values 0 to 2 are byte edits, 3 to 13 one line edit each, and 14 and 15 both reach the
    // default, so about one mutation in eight grows a game.
    int choice = below(random, 16);
    // Byte edits, on the whole session or on one line of it.
    if (choice < 3) return LLVMFuzzerMutate(data, size, maxSize);
    Lines lines = splitLines(data, size);
    int count = static_cast<int>(lines.size());
    // An insertion point from 0 to count, where count appends, so it is not a valid index for
    // reading a line.
    int at = below(random, count + 1);
    switch (choice) {
        case 3: {
            if (count == 0) return LLVMFuzzerMutate(data, size, maxSize);
            std::string& line = lines[below(random, count)];
            // Leaves libFuzzer 16 bytes to grow into: a 9-byte line gets a 25-byte buffer and is
            // passed with size 9 and limit 25. The result may contain a newline and so become
            // several lines.
            std::size_t room = line.size() + 16;
            line.resize(room);
            std::size_t length =
                LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(line.data()), room - 16, room);
            line.resize(length);
            break;
        }
        case 4:
            lines.insert(lines.begin() + at, turnLine(random));
            break;
        case 5:
            if (count > 0) lines.erase(lines.begin() + below(random, count));
            break;
        case 6:
            if (!replaceOne(lines, random, isTurn, turnLine(random))) {
                lines.insert(lines.begin() + at, turnLine(random));
            }
            break;
        case 7:
            insertStone(lines, random);
            break;
        case 8:
            if (!replaceOne(lines, random, isStone, stoneLine(random))) {
                insertStone(lines, random);
            }
            break;
        case 9:
            lines.insert(lines.begin() + at, infoLine(random));
            break;
        case 10:
            if (!replaceOne(lines, random, isStart, startLine(random))) {
                lines.insert(lines.begin() + at, startLine(random));
            }
            break;
        case 11:
            lines.insert(lines.begin() + at, commandLine(random));
            break;
        case 12:
            // vector::insert allows a value that lives in the same vector, so the line needs no
            // copy first.
            if (count > 0) lines.insert(lines.begin() + at, lines[below(random, count)]);
            break;
        case 13:
            // Both draws may name the same line, which leaves the session as it was.
            if (count > 1) std::swap(lines[below(random, count)], lines[below(random, count)]);
            break;
        default:
            growGame(lines, random);
            break;
    }
    return store(joinLines(lines), data, size, maxSize);
}

// The first session up to a line, then the second from a line on: one game's opening with
// another's middle, or two games one after the other.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, std::size_t size1,
                                                 const uint8_t* data2, std::size_t size2,
                                                 uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    Random random(seed);
    Lines first = splitLines(data1, size1);
    Lines second = splitLines(data2, size2);
    int firstCount = static_cast<int>(first.size());
    int secondCount = static_cast<int>(second.size());
    // The two cuts are independent, and either part may be empty or a whole session.
    Lines spliced = slice(first, 0, below(random, firstCount + 1));
    Lines rest = slice(second, below(random, secondCount + 1), secondCount);
    spliced.insert(spliced.end(), rest.begin(), rest.end());
    std::string text = joinLines(spliced);
    // Unlike store, there is no earlier input in the buffer to fall back on, so a long result is
    // cut, perhaps in the middle of a line.
    if (text.size() > maxOutSize) text.resize(maxOutSize);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}
