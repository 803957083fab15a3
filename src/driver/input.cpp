#include "driver/input.h"

#include <algorithm>
#include <cstring>

#include "driver/stdin_port.h"
#include "search/clock.h"

namespace tarvik {

LineReader input;

namespace {

// The line put together so far is whole.
void finish_line() {
    input.line[input.length] = '\0';
    input.whole = true;
    input.read_at = wall_now();
}

// Moves what has arrived into the line, up to its newline or its limit: true
// when that made the line whole.
bool take_arrived(LineLimit limit) {
    while (input.arrived_next < input.arrived_end) {
        const char* from = input.arrived + input.arrived_next;
        const int left = input.arrived_end - input.arrived_next;
        const char* newline = static_cast<const char*>(std::memchr(from, '\n', std::size_t(left)));
        const int length = newline != nullptr ? int(newline - from) : left;
        const int room = limit.size - 1 - input.length;
        const int taken = std::min(length, room);
        std::memcpy(input.line + input.length, from, std::size_t(taken));
        input.length += taken;
        if (limit.rest_is_next_line) {
            // The newline takes a character's room: a line that fills the
            // room ends there, and its newline comes as the next line.
            const bool ends = newline != nullptr && length < room;
            input.arrived_next += ends ? length + 1 : taken;
            input.cut = !ends && input.length == limit.size - 1;
            if (ends || input.cut) {
                finish_line();
                return true;
            }
            continue;
        }
        if (length > room) input.cut = true;
        input.arrived_next += length;
        if (newline != nullptr) {
            input.arrived_next++;
            finish_line();
            return true;
        }
    }
    return false;
}

bool is_status_request(const char* line) {
    return std::strcmp(line, ".") == 0 || std::strcmp(line, ".\r") == 0;
}

}  // namespace

LineRead gather_line(LineLimit limit, bool wait, bool& read) {
    while (!input.whole && !take_arrived(limit)) {
        if (!input.ended && (wait || (!read && stdin_ready()))) {
            read = true;
            input.arrived_next = 0;
            input.arrived_end = stdin_read(input.arrived, INPUT_READ_SIZE);
            if (input.arrived_end == 0) input.ended = true;
            continue;
        }
        if (!input.ended) return LineRead::NOT_YET;
        if (input.length == 0 && !input.cut) return LineRead::END;
        finish_line();
    }
    return LineRead::LINE;
}

void take_line() {
    input.whole = input.cut = false;
    input.length = 0;
}

void resume_line(const char* text) {
    take_line();
    input.length = int(std::strlen(text));
    std::memmove(input.line, text, std::size_t(input.length));
}

bool read_line(LineLimit limit, char* line, bool& cut) {
    bool read = false;
    if (gather_line(limit, true, read) == LineRead::END) return false;
    std::memcpy(line, input.line, std::size_t(input.length) + 1);
    cut = input.cut;
    take_line();
    return true;
}

bool analysis_input_waiting() {
    bool read = false;
    while (true) {
        const LineRead got = gather_line(XBOARD_LINES, false, read);
        if (got != LineRead::LINE) return got == LineRead::END;
        if (!is_status_request(input.line)) return true;
        take_line();
    }
}

void reset_input() {
    input.arrived_next = input.arrived_end = 0;
    take_line();
    input.ended = false;
}

}  // namespace tarvik
