#include "driver/uci/input_queue.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/input.h"
#include "driver/words.h"

namespace tarvik {

char* tokens[MAX_TOKENS];
int token_count = 0;

namespace {

// The lines that came during a search, oldest first, in a ring of text: each
// is a byte that says whether it was too long, the time it came (wall_now),
// its text and its terminating zero.
struct UciQueue {
    char waiting[UCI_WAITING_SIZE];
    int waiting_head = 0;
    int waiting_bytes = 0;
    // Once a line finds the ring full, every later one is dropped too until
    // the ring is empty, so that the lines answered keep their order; a
    // position among them leaves no position to answer for.
    bool dropping = false;
    bool position_dropped = false;
    bool position_forgotten = false;  // for take_dropped_position
};
UciQueue queue;

constexpr int STAMP_BYTES = int(sizeof(int64_t));

// Keeps `line` until the search ends; false when the ring has no room.
bool keep_waiting(const char* line, bool overlong) {
    const int length = int(std::strlen(line));
    if (queue.waiting_bytes + length + 2 + STAMP_BYTES > UCI_WAITING_SIZE) return false;
    char stamp[STAMP_BYTES];
    std::memcpy(stamp, &input.read_at, STAMP_BYTES);
    int at = (queue.waiting_head + queue.waiting_bytes) % UCI_WAITING_SIZE;
    queue.waiting[at] = overlong ? 1 : 0;
    for (int i = 0; i < STAMP_BYTES; i++) {
        at = (at + 1) % UCI_WAITING_SIZE;
        queue.waiting[at] = stamp[i];
    }
    for (int i = 0; i <= length; i++) {
        at = (at + 1) % UCI_WAITING_SIZE;
        queue.waiting[at] = line[i];
    }
    queue.waiting_bytes += length + 2 + STAMP_BYTES;
    return true;
}

}  // namespace

void reset_uci_input() {
    queue.waiting_head = queue.waiting_bytes = 0;
    queue.dropping = queue.position_dropped = queue.position_forgotten = false;
}

bool next_line(char* line, bool& overlong) {
    if (queue.waiting_bytes == 0) {
        // Every line before a dropped position has been answered.
        queue.position_forgotten = queue.position_dropped;
        queue.dropping = queue.position_dropped = false;
        return read_line(UCI_LINES, line, overlong);
    }
    overlong = queue.waiting[queue.waiting_head] != 0;
    char stamp[STAMP_BYTES];
    for (int i = 0; i < STAMP_BYTES; i++) {
        queue.waiting_head = (queue.waiting_head + 1) % UCI_WAITING_SIZE;
        stamp[i] = queue.waiting[queue.waiting_head];
    }
    std::memcpy(&input.read_at, stamp, STAMP_BYTES);
    int n = 0;
    do {
        queue.waiting_head = (queue.waiting_head + 1) % UCI_WAITING_SIZE;
        line[n] = queue.waiting[queue.waiting_head];
    } while (line[n++] != '\0');
    queue.waiting_head = (queue.waiting_head + 1) % UCI_WAITING_SIZE;
    queue.waiting_bytes -= n + 1 + STAMP_BYTES;
    return true;
}

bool take_dropped_position() {
    const bool dropped = queue.position_forgotten;
    queue.position_forgotten = false;
    return dropped;
}

SearchEvent read_during_search(bool block) {
    bool read = false;
    while (true) {
        const LineRead got = gather_line(UCI_LINES, block, read);
        if (got == LineRead::NOT_YET) return SearchEvent::NONE;
        if (got == LineRead::END) return SearchEvent::QUIT;
        const bool overlong = input.cut;
        take_line();
        char word[WORD_SIZE];
        if (first_word(input.line, word) == nullptr) continue;
        if (overlong) {
            // Its notice comes in its turn.
        } else if (is(word, "isready")) {
            log_printf("readyok\n");
            continue;
        } else if (is(word, "stop")) {
            return SearchEvent::STOP;
        } else if (is(word, "quit")) {
            return SearchEvent::QUIT;
        } else if (is(word, "ponderhit")) {
            return SearchEvent::PONDERHIT;
        }
        queue.dropping = queue.dropping || !keep_waiting(input.line, overlong);
        if (queue.dropping) {
            if (is(word, "position")) queue.position_dropped = true;
            log_printf("info string too many lines wait for the search, %s is dropped\n", word);
        }
    }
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
