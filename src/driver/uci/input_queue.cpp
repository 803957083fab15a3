#include "driver/uci/input_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/input.h"
#include "driver/stdin_port.h"
#include "driver/words.h"
#include "search/clock.h"

namespace tarvik {

char* tokens[MAX_TOKENS];
int token_count = 0;
int64_t uci_line_read_at = 0;

namespace {

constexpr int READ_SIZE = 4096;

// The state of UCI's input.
struct UciInput {
    char search_line[UCI_LINE_SIZE];  // a line read during a search

    // The lines that came during a search, oldest first, in a ring of text:
    // each is a byte that says whether it was too long, the time it came
    // (wall_now), its text and its terminating zero.
    char waiting[UCI_WAITING_SIZE];
    int waiting_head = 0;
    int waiting_bytes = 0;
    // Once a line finds the ring full, every later one is dropped too until
    // the ring is empty, so that the lines answered keep their order; a
    // position among them leaves no position to answer for.
    bool dropping = false;
    bool position_dropped = false;
    bool position_forgotten = false;  // for take_dropped_position

    // Standard input as it arrives, and the line being put together from it:
    // a poll takes only what is there, and a line whose rest is still on its
    // way waits here for it.
    char arrived[READ_SIZE];
    int arrived_next = 0;
    int arrived_end = 0;
    char partial[UCI_LINE_SIZE];
    int partial_length = 0;
    bool partial_overlong = false;
};
UciInput queue;

// The line put together so far into `line`, and the next one begun.
void finish_line(char* line, bool& overlong) {
    std::memcpy(line, queue.partial, std::size_t(queue.partial_length));
    line[queue.partial_length] = '\0';
    overlong = queue.partial_overlong;
    queue.partial_length = 0;
    queue.partial_overlong = false;
}

// Moves what has arrived into the partial line, up to its newline: true
// when that completed a line, which is then in `line`.
bool take_arrived(char* line, bool& overlong) {
    while (queue.arrived_next < queue.arrived_end) {
        const char* from = queue.arrived + queue.arrived_next;
        const int left = queue.arrived_end - queue.arrived_next;
        const char* newline = static_cast<const char*>(std::memchr(from, '\n', std::size_t(left)));
        const int length = newline != nullptr ? int(newline - from) : left;
        const int room = UCI_LINE_SIZE - 1 - queue.partial_length;
        std::memcpy(queue.partial + queue.partial_length, from,
                    std::size_t(std::min(length, room)));
        queue.partial_length += std::min(length, room);
        if (length > room) queue.partial_overlong = true;
        queue.arrived_next += length;
        if (newline != nullptr) {
            queue.arrived_next++;
            finish_line(line, overlong);
            return true;
        }
    }
    return false;
}

enum class LineRead { LINE, NOT_YET, END };

// The next whole line into `line`, without its newline; a line longer than
// the buffer comes back cut, with `overlong` set. With `wait` it reads until
// a line is whole; without, it reads at most once (`read` says whether it
// has) and only what has arrived, and gives NOT_YET while the line is not
// whole. At the end of input a last line without its newline is whole.
LineRead read_line(char* line, bool& overlong, bool wait, bool& read) {
    while (!take_arrived(line, overlong)) {
        if (!input_ended && (wait || (!read && stdin_ready()))) {
            read = true;
            queue.arrived_next = 0;
            queue.arrived_end = stdin_read(queue.arrived, READ_SIZE);
            if (queue.arrived_end == 0) input_ended = true;
            continue;
        }
        if (!input_ended) return LineRead::NOT_YET;
        if (queue.partial_length == 0 && !queue.partial_overlong) return LineRead::END;
        finish_line(line, overlong);
        return LineRead::LINE;
    }
    return LineRead::LINE;
}

constexpr int STAMP_BYTES = int(sizeof(int64_t));

// Keeps `line` until the search ends; false when the ring has no room.
bool keep_waiting(const char* line, bool overlong) {
    const int length = int(std::strlen(line));
    if (queue.waiting_bytes + length + 2 + STAMP_BYTES > UCI_WAITING_SIZE) return false;
    char stamp[STAMP_BYTES];
    const int64_t now = wall_now();
    std::memcpy(stamp, &now, STAMP_BYTES);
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
    queue.arrived_next = queue.arrived_end = 0;
    queue.partial_length = 0;
    queue.partial_overlong = false;
}

void begin_line(const char* text) {
    queue.partial_length = int(std::strlen(text));
    std::memcpy(queue.partial, text, std::size_t(queue.partial_length));
}

bool next_line(char* line, bool& overlong) {
    if (queue.waiting_bytes == 0) {
        // Every line before a dropped position has been answered.
        queue.position_forgotten = queue.position_dropped;
        queue.dropping = queue.position_dropped = false;
        bool read = false;
        const LineRead got = read_line(line, overlong, true, read);
        uci_line_read_at = wall_now();
        return got == LineRead::LINE;
    }
    overlong = queue.waiting[queue.waiting_head] != 0;
    char stamp[STAMP_BYTES];
    for (int i = 0; i < STAMP_BYTES; i++) {
        queue.waiting_head = (queue.waiting_head + 1) % UCI_WAITING_SIZE;
        stamp[i] = queue.waiting[queue.waiting_head];
    }
    std::memcpy(&uci_line_read_at, stamp, STAMP_BYTES);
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
        bool overlong;
        const LineRead got = read_line(queue.search_line, overlong, block, read);
        if (got == LineRead::NOT_YET) return SearchEvent::NONE;
        if (got == LineRead::END) return SearchEvent::QUIT;
        char word[WORD_SIZE];
        if (first_word(queue.search_line, word) == nullptr) continue;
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
        queue.dropping = queue.dropping || !keep_waiting(queue.search_line, overlong);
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
