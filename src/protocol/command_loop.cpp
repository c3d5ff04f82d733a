// The command table, the INFO keys and the handling of every command.
#include "protocol/command_loop.h"

#include <string>

#include "protocol/reading.h"

namespace quintet {
namespace {

// Reads one command word at a time, lets its handler take the arguments straight from the input,
// and writes the reply. readCommandWord returns an index into kCommands, which the loop switches
// on as a Command, so the enum and that table must keep the same order. A handler that returns
// false has met arguments it cannot accept; the loop then writes the fatal line and returns. The
// position lives in the Engine, while ProtocolState holds only what INFO and START have sent.
enum Command {
    CommandTurn,
    CommandInfo,
    CommandStart,
    CommandBegin,
    CommandEnd,
    CommandBoard,
    CommandPlay,
    CommandAbout
};

// The position in this table is the Command: BEGIN at index 3 is CommandBegin. A new word also
// needs a higher count in the loop's readCommandWord call, or it is never compared.
constexpr std::string_view kCommands[] = {"TURN", "INFO",  "START", "BEGIN",
                                          "END",  "BOARD", "PLAY",  "ABOUT"};
// A key's index here is also its slot in ProtocolState::infoValues, so the two must grow together,
// as must the count that handleInfo passes.
constexpr std::string_view kInfoKeys[] = {"timeout_match", "timeout_turn", "max_memory"};

constexpr std::string_view kUnknownCommand = "ERROR Unknown Command!";
constexpr std::string_view kFatal = "ERROR Fatal Error, Protocol Mismatch!";
constexpr std::string_view kNoEmptyCell = "ERROR No empty cell!";
constexpr std::string_view kSizeError = "ERROR Unsupport size of board, supported size is 20!";
constexpr std::string_view kAbout =
    "name=\"Quintet\", version=\"1.0\", description=\"freestyle gomoku brain for the 2004 "
    "interface of the Gomocup protocol\", author=\"Quintet authors <quintet@example.org>\"";
constexpr int kSupportedSize = 20;

// The manager's limits are accepted and kept, but the search depth alone bounds the thinking.
struct ProtocolState {
    int32_t infoValues[3] = {0, 0, 0};
    int32_t startSize = kSupportedSize;
};

void writeReply(Output& output, const Reply& reply) {
    if (!reply.moved) {
        writeLine(output, kNoEmptyCell);
        return;
    }
    char text[16];  // two coordinates of at most two digits and a comma
    // snprintf's result leaves out the terminating zero, so it is the exact length of the view: 5
    // for "19,19".
    int length = std::snprintf(text, sizeof text, "%d,%d", reply.move.x, reply.move.y);
    writeLine(output, std::string_view(text, static_cast<std::size_t>(length)));
}

// TURN and PLAY: x, a comma, y. False means the fatal reply.
bool handleTurn(Engine& engine, Input& input, Output& output) {
    int x = 0;
    int y = 0;
    // The tests run in input order and stop at the first failure, so a bad number or comma leaves
    // the board untouched. Nothing after y is read here; it is left for the next command word.
    if (!readNumberInRange(input, 0, kSupportedSize - 1, x) || !readComma(input) ||
        !readNumberInRange(input, 0, kSupportedSize - 1, y)) {
        return false;
    }
    writeReply(output, engine.playTurn(x, y));
    return true;
}

void dropRestOfLine(Input& input) {
    while (true) {
        int c = takeChar(input);
        if (c == kEndOfInput || c == '\n') return;
    }
}

bool handleInfo(ProtocolState& state, Input& input) {
    int key = readCommandWord(input, kInfoKeys, 3);
    if (key < 0) {
        dropRestOfLine(input);
        return true;
    }
    int32_t value = 0;
    // A known key needs a value from 0 up to the 32-bit maximum: "INFO timeout_turn -1" gets the
    // fatal reply, and the stored value stays as it was.
    if (!readInteger(input, value) || value < 0) return false;
    state.infoValues[key] = value;
    return true;
}

// START: the size must follow the single delimiter of the word at once.
bool handleStart(Engine& engine, ProtocolState& state, Input& input, Output& output) {
    // readInteger alone would skip blanks and take a sign; looking at the next character first
    // refuses "START  20" with two blanks and "START +20".
    if (!isDigit(peekChar(input))) return false;
    if (!readInteger(input, state.startSize)) return false;
    // Another size is refused without being fatal: the current game is kept and the loop goes on
    // to the next command.
    if (state.startSize != kSupportedSize) {
        writeLine(output, kSizeError);
        return true;
    }
    engine.resetGame();
    writeLine(output, "OK");
    return true;
}

}  // namespace

int commandLoop(Engine& engine, Input& input, Output& output) {
    ProtocolState state;
    while (true) {
        bool fatal = false;
        switch (readCommandWord(input, kCommands, 8)) {
            // -1 stands for a word not in the table, one too long to store, and one cut off by the
            // end of the input.
            case -1:
                writeLine(output, kUnknownCommand);
                break;
            case CommandTurn:
            case CommandPlay:
                fatal = !handleTurn(engine, input, output);
                break;
            case CommandInfo:
                fatal = !handleInfo(state, input);
                break;
            case CommandStart:
                fatal = !handleStart(engine, state, input, output);
                break;
            case CommandBegin:
                writeReply(output, engine.playBegin());
                break;
            case CommandEnd:
                return 0;
            case CommandBoard: {
                BoardReply board = engine.playBoard(input, output);
                if (board.done) {
                    writeReply(output, board.reply);
                } else {
                    // done is false after a bad stone, when playBoard has already written its own
                    // error line, and after a closing line other than DONE, when its move goes
                    // unreported. The fatal line follows in both cases.
                    fatal = true;
                }
                break;
            }
            case CommandAbout:
                writeLine(output, kAbout);
                break;
        }
        if (fatal) {
            writeLine(output, kFatal);
            flushOutput(output);
            return 0;
        }
        flushOutput(output);
        // Checked only after the reply, because the end may be met while reading the last
        // arguments: "TURN 3,4" with no line end is still answered before the loop stops.
        if (input.ended) return 0;
    }
}

}  // namespace quintet
