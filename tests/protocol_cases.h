// End-to-end protocol cases: the exact bytes a fresh brain reads and the exact bytes it writes,
// run in this process on the command loop and through the real executable (also a Windows one,
// whose replies differ only by CR LF line ends); and the in-process run of the loop that the
// table and the tests of the Engine's state share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/command_loop.h"
#include "protocol/engine.h"

namespace quintet {

// Rows of input bytes and expected replies for the command loop, with the helpers that turn a row
// into a run. A short row carries its bytes directly, while a long one carries a pattern that
// longCaseInput expands into bytes. runLoop feeds such bytes to an Engine that the caller owns and
// returns the replies and the status together, so a second run on the same Engine goes on from the
// state the first one left. The expected replies assume a fresh Engine, and withCrLf gives them CR
// LF line ends.
struct ProtocolCase {
    // output is the whole reply stream, errors included, so an empty one means that the loop
    // writes nothing. A literal without the sv suffix is measured only up to its first NUL.
    // Without it, the row with a NUL byte alone would become empty input, and since empty input
    // expects the same single error, the row would still pass without testing its byte.
    std::string_view name, input, output;
};

// The first move of a fresh brain on a board without patterns (a lone stone, or two stones of
// different colours) is the first empty cell among the first fallback draws, (9, 10) and then
// (12, 8); later moves depend on the draws the search made in between, so each case thinks at
// most once. "START 20" answers "OK" and serves as a marker that a command was read.
// Inputs holding NUL bytes are written with the sv suffix so that they keep their length.
using namespace std::string_view_literals;

// Many rows put START 20 after the bytes under test: an OK shows that the loop read on, and its
// absence after a fatal error shows that the loop stopped. The rows about wrapping use 2^32 plus a
// valid value. 4294967299 is 2^32 + 3, so a reader that kept only the low 32 bits would take it
// for x = 3 and answer with a move. The literal with \xa0 is split because a hex escape takes
// every hex digit that follows it and would swallow the 9.
inline constexpr ProtocolCase kProtocolCases[] = {
    // How the program ends.
    {"empty input", "", "ERROR Unknown Command!\n"},
    {"END with its line end", "END\n", ""},
    {"END without a line end is no complete word", "END", "ERROR Unknown Command!\n"},
    {"END ended by a CR at the end of input", "END\r", ""},
    {"nothing is read after END", "END\nSTART 20\n", ""},
    {"the rest of the END line is not read", "END START 20\n", ""},
    {"input ends after a complete command", "START 20\n", "OK\nERROR Unknown Command!\n"},
    {"input ends inside the first word", "START", "ERROR Unknown Command!\n"},
    {"input ends right after a START size", "START 20", "OK\n"},
    {"input ends right after a TURN y", "TURN 10,10", "9,10\n"},
    {"input ends after a TURN line", "TURN 10,10\n", "9,10\nERROR Unknown Command!\n"},

    // Command words.
    {"white space and empty lines before a word", "\n\n \t\v\f\r\n  START 20\nEND\n", "OK\n"},
    {"the about line", "ABOUT\nEND\n",
     "name=\"Quintet\", version=\"1.0\", description=\"freestyle gomoku brain for the 2004 "
     "interface of the Gomocup protocol\", author=\"Quintet authors <quintet@example.org>\"\n"},
    {"lower case words match nothing", "turn 3,4\nabout\nStart 20\nEND\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\nERROR Unknown Command!\n"
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a tab joins a word to what follows", "TURN\t3,4\nSTART\t20\nEND\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a vertical tab or form feed after a word joins it", "END\v\nEND\f\nEND\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a word followed by a tab before its line end", "END\t\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a CR alone ends a word", "START 20\rEND\r", "OK\n"},
    {"a CR before CR LF is white space", "START 20\r\r\nEND\n", "OK\n"},
    {"several commands on one line", "INFO timeout_turn 1000 BEGIN START 20 END START 20\n",
     "9,9\nOK\n"},

    // TURN and PLAY.
    {"PLAY is read like TURN", "PLAY 9,10\nEND\n", "12,8\n"},
    {"TURN takes x first", "TURN 9,10\nEND\n", "12,8\n"},
    {"blanks around the comma", "TURN 9 , 10\nEND\n", "12,8\n"},
    {"line ends before the comma and before y", "TURN\n9\n,\n10\nEND\n", "12,8\n"},
    {"signs and leading zeros", "TURN +9,010\nEND\n", "12,8\n"},
    {"more leading zeros than a 32-bit number has digits",
     "TURN 0000000000000000000009,00000000000000000010\nEND\n", "12,8\n"},
    {"zero with a minus sign", "TURN -0,+0\nEND\n", "9,10\n"},
    {"the first corner cell", "TURN 0,0\nEND\n", "9,10\n"},
    {"the last corner cell", "TURN 19,19\nEND\n", "9,10\n"},
    {"extra words after y", "TURN 10,10 foo bar\nEND\n",
     "9,10\nERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a command right after y", "TURN 10,10 START 20\nEND\n", "9,10\nOK\n"},
    {"a semicolon for the comma", "TURN 3;4\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a blank for the comma", "TURN 3 4\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"x of 20", "TURN 20,0\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"y of 20", "TURN 0,20\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a negative x", "TURN -1,5\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a letter for y", "TURN 3,x\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a sign without digits", "TURN +,4\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"the next word for x", "TURN\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"input ends after the comma", "TURN 3,", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"input ends before x", "TURN ", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"an x beyond 32 bits", "TURN 99999999999,0\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"an x that wraps to 3 in 32 bits", "TURN 4294967299,4\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a bad PLAY", "PLAY 3;4\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},

    // START.
    {"START 20", "START 20\nEND\n", "OK\n"},
    {"START 19 is answered and the brain goes on", "START 19\nSTART 0\nSTART 20\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n"
     "ERROR Unsupport size of board, supported size is 20!\nOK\n"},
    {"the largest START size", "START 2147483647\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n"},
    {"START with leading zeros", "START 020\nEND\n", "OK\n"},
    {"START size on the next line", "START\n20\nEND\n", "OK\n"},
    {"START size after a CR", "START\r20\nEND\n", "OK\n"},
    {"START size followed by a word", "START 20x\nEND\n", "OK\nERROR Unknown Command!\n"},
    {"START with two blanks", "START  20\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"START -20", "START -20\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"START +20", "START +20\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"START x", "START x\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"START with a blank line before its size", "START\n\n20\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"START followed by the end of input", "START ", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a START size beyond 32 bits", "START 99999999999\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"a START size that wraps to 20 in 32 bits", "START 4294967316\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},

    // INFO.
    {"INFO timeout_turn", "INFO timeout_turn 5000\nEND\n", ""},
    {"INFO every key",
     "INFO timeout_match 100000\nINFO timeout_turn 5000\nINFO max_memory 0\nEND\n", ""},
    {"INFO zero with a minus sign", "INFO timeout_match -0\nEND\n", ""},
    {"INFO the largest value", "INFO max_memory 2147483647\nEND\n", ""},
    {"INFO value on the next line", "INFO timeout_turn\n1000\nSTART 20\nEND\n", "OK\n"},
    {"INFO a negative value", "INFO timeout_match -1\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"INFO a value beyond 32 bits", "INFO timeout_turn 2147483648\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"INFO a value that wraps to 0 in 32 bits", "INFO timeout_turn 4294967296\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"INFO a letter for the value", "INFO timeout_turn x\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"INFO input ends before the value", "INFO timeout_turn ",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"INFO an unknown key drops the rest of its line", "INFO folder x START 20\nSTART 19\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n"},
    {"INFO an unknown key with a negative value", "INFO game_type -5 START 20\nEND\n", ""},
    {"INFO keys are case-sensitive", "INFO TIMEOUT_TURN -5 START 20\nEND\n", ""},
    {"INFO a key alone on its line drops the next line", "INFO evaluate\nSTART 20\nSTART 19\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n"},
    {"INFO a tab joins the key to the word", "INFO\ttimeout_turn 5\nEND\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"INFO without a key at the end of input", "INFO", "ERROR Unknown Command!\n"},
    {"INFO a key at the end of input", "INFO timeout_turn", ""},
    {"INFO a value at the end of input", "INFO timeout_turn 5000", ""},
    {"INFO then the end of input", "INFO timeout_turn 5000\n", "ERROR Unknown Command!\n"},

    // BEGIN.
    {"BEGIN", "BEGIN\nEND\n", "9,9\n"},
    {"BEGIN twice", "BEGIN\nBEGIN\nEND\n", "9,9\n9,9\n"},
    {"BEGIN then TURN", "BEGIN\nTURN 10,10\nEND\n", "9,9\n9,10\n"},

    // BOARD.
    {"BOARD two stones", "BOARD\n10,10,1\n10,11,2\nDONE\nEND\n", "9,10\n"},
    {"BOARD the whole block on one line", "BOARD 10,10,1 10,11,2 DONE\nEND\n", "9,10\n"},
    {"BOARD blanks and line ends inside a stone", "BOARD\n10 , 10 ,\n1\t10,11,2\n\nDONE\nEND\n",
     "9,10\n"},
    {"BOARD an empty block", "BOARD\nDONE\nEND\n", "9,10\n"},
    {"BOARD starts a new game", "BEGIN\nBOARD\n9,10,2\nDONE\nEND\n", "9,9\n12,8\n"},
    {"BOARD a stone on the first fallback cell", "BOARD\n9,10,1\nDONE\nEND\n", "12,8\n"},
    {"BOARD a stone emptied again", "BOARD\n9,10,1\n9,10,0\nDONE\nEND\n", "9,10\n"},
    {"BOARD then more commands", "BOARD\nDONE\nSTART 20\nEND\n", "9,10\nOK\n"},
    {"BOARD an indented DONE after stones", "BOARD\n5,5,1\n  DONE\nEND\n", "9,10\n"},
    {"BOARD DONE at the end of input", "BOARD\n5,5,1\nDONE", "9,10\n"},
    {"BOARD an empty block with DONE at the end of input", "BOARD\nDONE", "9,10\n"},
    {"BOARD at the end of input", "BOARD", "ERROR Unknown Command!\n"},
    {"BOARD an x of 20", "BOARD\n20,5,1\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a y of 20", "BOARD\n5,20,1\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a colour of 3", "BOARD\n5,5,3\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a colour of -1", "BOARD\n5,5,-1\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a stone without its colour", "BOARD\n5,5\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a semicolon in a stone", "BOARD\n5;5,1\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a bad stone after a good one", "BOARD\n5,5,1\n6,6,9\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD input ends inside a stone", "BOARD\n5,5,",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a coordinate that wraps to 5 in 32 bits", "BOARD\n4294967301,5,1\nDONE\nSTART 20\n",
     "ERROR Error while updating board!\nERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a line that starts with a sign is the closing line", "BOARD\n-1,5,1\nDONE\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD DONE followed by a blank", "BOARD\n5,5,1\nDONE \nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD done in lower case", "BOARD\n5,5,1\ndone\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD DONEX", "BOARD\n5,5,1\nDONEX\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD DON", "BOARD\n5,5,1\nDON\nSTART 20\n", "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD DONE followed by a CR", "BOARD\n5,5,1\nDONE\r\r\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD an indented DONE after an empty block", "BOARD\n  DONE\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a blank before its line end", "BOARD \nDONE\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD a word after a stone", "BOARD\n5,5,1 x\nDONE\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD input ends after the stones", "BOARD\n5,5,1\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"BOARD input ends after the word", "BOARD\n", "ERROR Fatal Error, Protocol Mismatch!\n"},

    // Bytes that are neither letters nor white space.
    {"a NUL byte inside a word", "ST\0ART 20\nSTART 20\nEND\n"sv,
     "ERROR Unknown Command!\nERROR Unknown Command!\nOK\n"},
    {"a NUL byte alone", "\0\nEND\n"sv, "ERROR Unknown Command!\n"},
    {"a NUL byte for the comma", "TURN 9\0,10\nSTART 20\n"sv,
     "ERROR Fatal Error, Protocol Mismatch!\n"},
    {"the byte 0xFF is not the end of input", "\xff\nSTART 20\nEND\n",
     "ERROR Unknown Command!\nOK\n"},
    {"the byte 0xA0 is not white space",
     "TURN\xa0"
     "9,10\nEND\n",
     "ERROR Unknown Command!\n"},
    {"a Ctrl-Z byte is read like any other", "\x1a\nSTART 20\nEND\n",
     "ERROR Unknown Command!\nOK\n"},
    {"binary bytes between commands", "START 20\n\x01\x02\x7f\xfe\xff\x80 START 20\nEND\n",
     "OK\nERROR Unknown Command!\nOK\n"},
};

// An input too long to write out: a prefix, a filler repeated, then a suffix.
struct LongProtocolCase {
    // filler may hold several characters, and its copies are joined without a separator. "START 20
    // " therefore ends in a blank of its own, which keeps the copies apart as words.
    std::string_view name, prefix, filler;
    // Counts copies of filler and not bytes: "START 20 " repeated 1000 times adds 9000 bytes.
    std::size_t repeat;
    // suffix follows the last copy directly, so it brings its own blank or line end where a word
    // has to stop. In the row of leading zeros it starts with 9, which makes the zeros and the 9
    // one number.
    std::string_view suffix, output;
};

// This is 10485760, a product that fits in a 32-bit int before it is converted. Rows divide it by
// the length of their filler to keep the total near this size: a filler of three bytes is repeated
// 3495253 times and gives 10485759 bytes, one short because the division rounds down.
inline constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

// The replies show whether a long run of bytes was taken as one unit. START followed by 2000 zeros
// expects two errors, one for that word and one for the 20 after it; a word cut into pieces would
// add more. In the rows with an unknown INFO key, the START 20 on the dropped line must stay
// unanswered, so an OK would mean that the dropping stopped early. Only START 19 on the next line
// gets a reply. Ten megabytes of zeros before 9,10 expect 12,8, the same reply as for a plain TURN
// 9,10.
inline constexpr LongProtocolCase kLongProtocolCases[] = {
    {"a word of 1023 characters", "", "A", 1023, "\nSTART 20\nEND\n",
     "ERROR Unknown Command!\nOK\n"},
    {"a word of 1024 characters", "", "A", 1024, "\nSTART 20\nEND\n",
     "ERROR Unknown Command!\nOK\n"},
    {"a word that starts with a command and overflows the buffer", "START", "0", 2000, " 20\nEND\n",
     "ERROR Unknown Command!\nERROR Unknown Command!\n"},
    {"a word of 10 MB", "", "A", kTenMegabytes, "\nSTART 20\nEND\n",
     "ERROR Unknown Command!\nOK\n"},
    {"an INFO key of 10 MB", "INFO ", "k", kTenMegabytes, " 5 START 20\nSTART 19\nEND\n",
     "ERROR Unsupport size of board, supported size is 20!\n"},
    {"an unknown INFO key drops more than 1023 characters", "INFO folder ", "START 20 ", 1000,
     "\nSTART 19\nEND\n", "ERROR Unsupport size of board, supported size is 20!\n"},
    {"an unknown INFO key drops a line of 10 MB", "INFO folder ", "x ", kTenMegabytes / 2,
     "START 20\nSTART 19\nEND\n", "ERROR Unsupport size of board, supported size is 20!\n"},
    {"10 MB of white space before a word", "", " \t\n", kTenMegabytes / 3, "START 20\nEND\n",
     "OK\n"},
    {"10 MB of leading zeros", "TURN ", "0", kTenMegabytes, "9,10\nEND\n", "12,8\n"},
    {"a number of 10 MB of digits", "TURN ", "9", kTenMegabytes, ",10\nSTART 20\n",
     "ERROR Fatal Error, Protocol Mismatch!\n"},
};

// Joins prefix, the copies of filler and suffix; name and output play no part. The row with a word
// of 10 MB gives 10485760 bytes of filler and 14 of suffix, 10485774 in all. The caller owns the
// string and has to keep it while a view of it is in use.
inline std::string longCaseInput(const LongProtocolCase& c) {
    std::string input(c.prefix);
    // Sets the capacity to the final length, so the millions of small appends below do not move
    // the bytes already written. The size stays that of prefix, and the appends go on from there.
    input.reserve(c.prefix.size() + c.filler.size() * c.repeat + c.suffix.size());
    for (std::size_t i = 0; i < c.repeat; ++i) input.append(c.filler);
    input.append(c.suffix);
    return input;
}

// The same bytes with every LF sent as CR LF.
inline std::string withCrLf(std::string_view text) {
    std::string converted;
    for (char c : text) {
        // The CR has to go in before the LF is copied, which turns the 3 bytes of "OK\n" into 4.
        // The byte before the LF is not looked at, so an LF that already follows a CR comes out as
        // CR CR LF; text passed in should have bare LF line ends. A CR on its own is copied
        // unchanged.
        if (c == '\n') converted.push_back('\r');
        converted.push_back(c);
    }
    return converted;
}

// The command loop run on `bytes` with the replies kept in memory.
struct LoopRun {
    // Holds the replies in the order they were written, as one string, with nothing to mark which
    // command caused which reply.
    std::string output;
    // Starts at -1 so that a run whose status was never stored cannot pass for one that returned
    // 0.
    int status = -1;
};

// Takes the Engine by reference and leaves it changed, so the caller can look at the board
// afterwards or play more bytes on the same game. A case that needs a fresh brain needs a new
// Engine.
inline LoopRun runLoop(Engine& engine, std::string_view bytes) {
    // Each run gets its own Input, so bytes left unread after END do not reach the next run on the
    // same Engine.
    Input input = inputFromMemory(bytes);
    LoopRun run;
    // output keeps a pointer into run, so run has to be declared first and must stay in place
    // until commandLoop returns.
    Output output{nullptr, &run.output};
    run.status = commandLoop(engine, input, output);
    return run;
}

}  // namespace quintet
