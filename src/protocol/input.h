// The two streams of the protocol: an input that reads CR LF as LF and can look one character
// ahead, from a file or from memory, and an output of reply lines flushed at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace quintet {

constexpr int kEndOfInput = -1;

struct Input {
    std::FILE* file = nullptr;  // read byte by byte when set; otherwise the memory block
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    int pendingByte = kEndOfInput - 1;  // a byte read past a CR that was not an LF
    int peeked = kEndOfInput - 1;       // a character looked at and not yet taken
    bool ended = false;                 // some read has met the end of the input
};

Input inputFromFile(std::FILE* file);
Input inputFromMemory(std::string_view bytes);

// The next character (a CR LF pair reads as one LF), or kEndOfInput.
int peekChar(Input& input);
int takeChar(Input& input);

struct Output {
    std::FILE* file = nullptr;    // written and flushed when set
    std::string* text = nullptr;  // otherwise the lines are appended here
};

void writeLine(Output& output, std::string_view line);
void flushOutput(Output& output);

}  // namespace quintet
