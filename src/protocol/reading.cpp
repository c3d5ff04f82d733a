// Integer, separator and word reading, on the translated input.
#include "protocol/reading.h"

namespace quintet {
namespace {

// A command word or INFO key holds at most 1023 characters; a longer word matches nothing.
constexpr int kWordCapacity = 1024;
// 2^31, the magnitude of the lowest 32-bit integer and one more than that of the highest.
constexpr int64_t kIntegerLimit = int64_t{1} << 31;

// Narrower than isWhiteSpace: a tab before a word is skipped, but a tab inside or after it becomes
// part of the word and keeps it from matching.
bool isWordDelimiter(int c) {
    return c == ' ' || c == '\n' || c == '\r';
}

}  // namespace

// False for kEndOfInput, as isDigit is, so the loops that skip or collect characters stop at the
// end of the input.
bool isWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

void skipWhiteSpace(Input& input) {
    while (isWhiteSpace(peekChar(input))) takeChar(input);
}

bool readInteger(Input& input, int32_t& value) {
    skipWhiteSpace(input);
    bool negative = false;
    int c = peekChar(input);
    if (c == '+' || c == '-') {
        negative = c == '-';
        takeChar(input);
    }
    // Digits beyond the 32-bit range are still taken, but the magnitude stops growing.
    int64_t magnitude = 0;
    bool anyDigit = false;
    while (isDigit(peekChar(input))) {
        int digit = takeChar(input) - '0';
        anyDigit = true;
        // The test comes before the multiplication, so the magnitude stays below about 2.2e10,
        // well inside 64 bits. Once past the limit it stays past it and is refused below.
        if (magnitude <= kIntegerLimit) magnitude = magnitude * 10 + digit;
    }
    if (!anyDigit) return false;
    // The negative side reaches one further: -2147483648 is accepted and 2147483648 is refused.
    if (magnitude > (negative ? kIntegerLimit : kIntegerLimit - 1)) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool readSeparator(Input& input, int& separator) {
    skipWhiteSpace(input);
    int c = takeChar(input);
    if (c == kEndOfInput) return false;
    separator = c;
    return true;
}

bool readNumberInRange(Input& input, int low, int high, int& value) {
    int32_t read = 0;
    if (!readInteger(input, read) || read < low || read > high) return false;
    value = read;
    return true;
}

bool readComma(Input& input) {
    int separator = 0;
    return readSeparator(input, separator) && separator == ',';
}

int readCommandWord(Input& input, const std::string_view* words, int count) {
    skipWhiteSpace(input);
    char word[kWordCapacity];
    int length = 0;
    bool tooLong = false;
    while (true) {
        int c = takeChar(input);
        if (c == kEndOfInput) return -1;
        if (isWordDelimiter(c)) break;
        // A word that is too long is still consumed up to its delimiter, so the next read begins
        // after it and not in its middle.
        if (length < kWordCapacity - 1) {
            word[length++] = static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    if (tooLong) return -1;
    std::string_view read(word, static_cast<std::size_t>(length));
    for (int i = 0; i < count; ++i) {
        if (words[i] == read) return i;
    }
    return -1;
}

}  // namespace quintet
