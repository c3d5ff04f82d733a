// The reading rules of the protocol: white space, integers, separators and command words.
#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/input.h"

namespace quintet {

// Blank, tab, LF, vertical tab, form feed and CR.
bool isWhiteSpace(int c);
bool isDigit(int c);
void skipWhiteSpace(Input& input);

// Skips white space, takes an optional sign and the digits that follow; false when no digit
// came or the value does not fit 32 bits. The first non-digit stays in the input.
bool readInteger(Input& input, int32_t& value);

// Skips white space and takes the next character, whatever it is; false at the end of input.
bool readSeparator(Input& input, int& separator);

// An integer from low to high (TURN's and BOARD's numbers); false when none is read or it lies
// outside, and `value` is then unchanged.
bool readNumberInRange(Input& input, int low, int high, int& value);

// A separator that is a comma.
bool readComma(Input& input);

// The index of the table entry equal to the next word, or -1 when none is or the input ends
// before the word's delimiter (a blank, an LF or a CR, which is consumed).
int readCommandWord(Input& input, const std::string_view* words, int count);

}  // namespace quintet
