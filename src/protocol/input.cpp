// Byte reading with the CR LF rule, and reply writing.
#include "protocol/input.h"

namespace quintet {
namespace {

// Turns the bytes of a file or a memory block into characters with one character of lookahead, and
// writes reply lines to a file or a string. Two slots in Input carry state between calls, one for
// a byte read past a CR and one for a peeked character. kNothing marks either slot as empty; it
// must differ from kEndOfInput, because the end of the input can itself be peeked.
constexpr int kNothing = kEndOfInput - 1;

int takeByte(Input& input) {
    if (input.pendingByte != kNothing) {
        int byte = input.pendingByte;
        input.pendingByte = kNothing;
        return byte;
    }
    // Once the end is met the source is not asked again, so later reads keep returning
    // kEndOfInput.
    if (input.ended) return kEndOfInput;
    int byte = kEndOfInput;
    if (input.file) {
        int c = std::getc(input.file);
        if (c != EOF) byte = c;
    } else if (input.offset < input.size) {
        byte = input.data[input.offset++];
    }
    if (byte == kEndOfInput) input.ended = true;
    return byte;
}

int takeTranslated(Input& input) {
    int c = takeByte(input);
    if (c != '\r') return c;
    int next = takeByte(input);
    if (next == '\n') return '\n';
    // The byte is kept raw so that it can begin a pair itself: CR CR LF reads as a CR and then an
    // LF.
    if (next != kEndOfInput) input.pendingByte = next;
    return c;
}

}  // namespace

Input inputFromFile(std::FILE* file) {
    Input input;
    input.file = file;
    return input;
}

Input inputFromMemory(std::string_view bytes) {
    Input input;
    input.data = reinterpret_cast<const unsigned char*>(bytes.data());
    input.size = bytes.size();
    return input;
}

int peekChar(Input& input) {
    if (input.peeked == kNothing) input.peeked = takeTranslated(input);
    return input.peeked;
}

int takeChar(Input& input) {
    int c = peekChar(input);
    input.peeked = kNothing;
    return c;
}

void writeLine(Output& output, std::string_view line) {
    if (output.file) {
        std::fwrite(line.data(), 1, line.size(), output.file);
        std::fputc('\n', output.file);
        std::fflush(output.file);
    } else if (output.text) {
        output.text->append(line);
        output.text->push_back('\n');
    }
}

void flushOutput(Output& output) {
    if (output.file) std::fflush(output.file);
}

}  // namespace quintet
