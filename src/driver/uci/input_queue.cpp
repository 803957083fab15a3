#include "driver/uci/input_queue.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/stdin_port.h"
#include "driver/uci/go.h"
#include "driver/words.h"
#include "search/clock.h"

namespace tarvik {

StopRequest stop_request = StopRequest::NONE;
char* tokens[MAX_TOKENS];
int token_count = 0;
int64_t uci_line_read_at = 0;

namespace {

char search_line[UCI_LINE_SIZE];  // a line read during a search

// The lines that came during a search, oldest first, in a ring of text:
// each is a byte that says whether it was too long, the time it came
// (wall_now), its text and its terminating zero.
char waiting[UCI_WAITING_SIZE];
int waiting_head = 0;
int waiting_bytes = 0;
bool input_ended = false;

bool read_line(char* line, bool& overlong) {
    if (input_ended) return false;
    int n = 0;
    overlong = false;
    int c;
    while ((c = stdin_getc()) != EOF && c != '\n') {
        if (n < UCI_LINE_SIZE - 1) {
            line[n++] = char(c);
        } else {
            overlong = true;
        }
    }
    if (c == EOF) {
        input_ended = true;
        if (n == 0 && !overlong) return false;
    }
    line[n] = '\0';
    return true;
}

constexpr int STAMP_BYTES = int(sizeof(int64_t));

// Keeps `line` until the search ends; false when the ring has no room.
bool keep_waiting(const char* line, bool overlong) {
    const int length = int(std::strlen(line));
    if (waiting_bytes + length + 2 + STAMP_BYTES > UCI_WAITING_SIZE) return false;
    char stamp[STAMP_BYTES];
    const int64_t now = wall_now();
    std::memcpy(stamp, &now, STAMP_BYTES);
    int at = (waiting_head + waiting_bytes) % UCI_WAITING_SIZE;
    waiting[at] = overlong ? 1 : 0;
    for (int i = 0; i < STAMP_BYTES; i++) {
        at = (at + 1) % UCI_WAITING_SIZE;
        waiting[at] = stamp[i];
    }
    for (int i = 0; i <= length; i++) {
        at = (at + 1) % UCI_WAITING_SIZE;
        waiting[at] = line[i];
    }
    waiting_bytes += length + 2 + STAMP_BYTES;
    return true;
}

}  // namespace

void reset_uci_input() {
    waiting_head = waiting_bytes = 0;
    input_ended = false;
}

bool next_line(char* line, bool& overlong) {
    if (waiting_bytes == 0) {
        const bool read = read_line(line, overlong);
        uci_line_read_at = wall_now();
        return read;
    }
    overlong = waiting[waiting_head] != 0;
    char stamp[STAMP_BYTES];
    for (int i = 0; i < STAMP_BYTES; i++) {
        waiting_head = (waiting_head + 1) % UCI_WAITING_SIZE;
        stamp[i] = waiting[waiting_head];
    }
    std::memcpy(&uci_line_read_at, stamp, STAMP_BYTES);
    int n = 0;
    do {
        waiting_head = (waiting_head + 1) % UCI_WAITING_SIZE;
        line[n] = waiting[waiting_head];
    } while (line[n++] != '\0');
    waiting_head = (waiting_head + 1) % UCI_WAITING_SIZE;
    waiting_bytes -= n + 1 + STAMP_BYTES;
    return true;
}

bool read_during_search(bool block) {
    while (true) {
        if (!block) {
            if (!stdin_ready()) return false;
        }
        bool overlong;
        if (!read_line(search_line, overlong)) {
            stop_request = StopRequest::QUIT;
            return true;
        }
        char word[WORD_SIZE];
        if (first_word(search_line, word) == nullptr) continue;
        if (overlong) {
            // Its notice comes in its turn.
        } else if (is(word, "isready")) {
            log_printf("readyok\n");
            continue;
        } else if (is(word, "stop")) {
            stop_request = StopRequest::STOP;
            return true;
        } else if (is(word, "quit")) {
            stop_request = StopRequest::QUIT;
            return true;
        } else if (is(word, "ponderhit")) {
            // Outside pondering it means nothing.
            if (take_ponderhit() && block) return true;
            continue;
        }
        if (!keep_waiting(search_line, overlong)) {
            log_printf("info string too many lines wait for the search, %s is dropped\n", word);
        }
    }
}

bool poll_during_search() {
    return read_during_search(false);
}

void split_words(char* line) {
    token_count = 0;
    char* p = line;
    while (true) {
        while (*p != '\0' && is_blank(*p)) p++;
        if (*p == '\0') return;
        tokens[token_count++] = p;
        while (*p != '\0' && !is_blank(*p)) p++;
        if (*p != '\0') *p++ = '\0';
    }
}

}  // namespace tarvik
