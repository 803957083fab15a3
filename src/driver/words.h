// The words of a command line, shared by both protocols.
#pragma once

#include <cstring>

namespace tarvik {

constexpr int WORD_SIZE = 256;  // a word of 255 characters and the terminating zero

// Blanks of every kind separate the words of a command line.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A word read from input equals `command` exactly.
inline bool is(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

// Copies the first blank-delimited word of `text` into `word` (room for
// WORD_SIZE characters, a longer word is cut) and returns the text after it,
// or nullptr when `text` holds no word.
const char* first_word(const char* text, char* word);

// The number at the start of `text` (after blanks, with an optional sign),
// clamped to int; false, `value` untouched, when there is none. Trailing
// characters are ignored.
bool read_int(const char* text, int& value);

}  // namespace tarvik
