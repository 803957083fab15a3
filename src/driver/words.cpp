#include "driver/words.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tarvik {

const char* first_word(const char* text, char* word) {
    while (*text != '\0' && is_blank(*text)) text++;
    if (*text == '\0') return nullptr;
    int n = 0;
    while (*text != '\0' && !is_blank(*text)) {
        if (n < WORD_SIZE - 1) word[n++] = *text;
        text++;
    }
    word[n] = '\0';
    return text;
}

bool read_int(const char* text, int& value) {
    char* end;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    value = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

}  // namespace tarvik
