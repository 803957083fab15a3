/*
 * Joins a position's words, checking both bounds before it writes; the text gets no terminating
 * zero.
 */
#include "driver/fen_text.h"

#include <cstring>

namespace tarvik {

bool append_fen_word(char* fen, int& length, int n, const char* word) {
    const int word_length = int(std::strlen(word));
    const int bound = n == 0 ? SETBOARD_FIRST_WORD_MAX : SETBOARD_WORD_MAX;
    // The 1 is the blank: at length 1000 a 22-character word still fits, giving 1023.
    if (word_length > bound || length + word_length + 1 > SETBOARD_TEXT_MAX) return false;
    std::memcpy(fen + length, word, word_length);
    length += word_length;
    fen[length++] = ' ';
    return true;
}

}  // namespace tarvik
