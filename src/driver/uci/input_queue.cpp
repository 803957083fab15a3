#include "driver/uci/input_queue.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/words.h"

namespace tarvik {

StopRequest stop_request = StopRequest::NONE;
char* tokens[MAX_TOKENS];
int token_count = 0;

namespace {

char queued[UCI_QUEUE_LINES][UCI_LINE_SIZE];  // lines that came during a search
int queue_head = 0;
int queue_count = 0;
bool input_ended = false;

// One line of standard input, without its newline. A line that does not fit
// is read to its end and comes back empty, with a notice. False at the end
// of input.
bool read_line(char* line) {
    if (input_ended) return false;
    int n = 0;
    bool overlong = false;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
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
    line[overlong ? 0 : n] = '\0';
    if (overlong) log_printf("info string a line longer than %d characters is ignored\n", n);
    return true;
}

}  // namespace

void reset_uci_input() {
    queue_head = queue_count = 0;
    input_ended = false;
}

bool next_line(char* line) {
    if (queue_count > 0) {
        std::strcpy(line, queued[queue_head]);
        queue_head = (queue_head + 1) % UCI_QUEUE_LINES;
        queue_count--;
        return true;
    }
    return read_line(line);
}

bool read_during_search(bool block) {
    while (true) {
        if (queue_count == UCI_QUEUE_LINES) return true;
        if (!block) {
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
        }
        char* slot = queued[(queue_head + queue_count) % UCI_QUEUE_LINES];
        if (!read_line(slot)) {
            stop_request = StopRequest::QUIT;
            return true;
        }
        char word[WORD_SIZE];
        if (first_word(slot, word) == nullptr) continue;
        if (is(word, "isready")) {
            log_printf("readyok\n");
        } else if (is(word, "stop")) {
            stop_request = StopRequest::STOP;
            return true;
        } else if (is(word, "quit")) {
            stop_request = StopRequest::QUIT;
            return true;
        } else {
            queue_count++;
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
