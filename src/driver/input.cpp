#include "driver/input.h"

#include <cstring>

#include "driver/stdin_port.h"
#include "search/clock.h"

namespace tarvik {

int64_t line_read_at = 0;
bool input_ended = false;

namespace {

char kept_line[INPUT_LINE_SIZE];
int64_t kept_at;
bool line_kept = false;

bool read_raw(char* line) {
    if (input_ended) return false;
    if (!stdin_gets(line, INPUT_LINE_SIZE)) {
        input_ended = true;
        return false;
    }
    return true;
}

bool is_status_request(const char* line) {
    return std::strcmp(line, ".\n") == 0 || std::strcmp(line, ".") == 0 ||
           std::strcmp(line, ".\r\n") == 0;
}

}  // namespace

bool read_input_line(char* line) {
    if (line_kept) {
        std::memcpy(line, kept_line, INPUT_LINE_SIZE);
        line_kept = false;
        line_read_at = kept_at;
        return true;
    }
    const bool read = read_raw(line);
    line_read_at = wall_now();
    return read;
}

bool analysis_input_waiting() {
    if (line_kept || input_ended) return true;
    while (true) {
        if (!stdin_ready()) return false;
        if (!read_raw(kept_line)) return true;
        if (is_status_request(kept_line)) continue;
        kept_at = wall_now();
        line_kept = true;
        return true;
    }
}

void reset_input() {
    line_kept = false;
    input_ended = false;
}

}  // namespace tarvik
