// The processor-time test shared by the searches, and their node counters.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/log.h"
#include "search/limits.h"

namespace tarvik {

constexpr long CLOCK_STEP = 100000;
constexpr double CLOCK_TICKS_PER_SECOND = 1000000.0;
// Reading the processor clock is a system call that costs as much as a
// search node, so a node reads it only when this many nodes have passed
// since the last reading: a few microseconds against the 0.1 s step.
constexpr int CLOCK_READ_INTERVAL = 64;

extern long last_clock;
extern int clock_countdown;  // nodes until the next reading
extern double cpu_elapsed;
extern int time_limit;  // seconds of processor time
extern int64_t node_count;
extern int64_t gen_count;
// Every position entered by the full-width and the capture search; nothing
// resets it but its reader (the bench and the tool's search).
extern int64_t visit_count;

// The reporter of the search under way, whose input poll the clock test asks.
extern const SearchReporter* search_reporter;

// Starts the processor-time budget of one search call under `limits`.
inline void start_clock(const SearchLimits& limits, const SearchReporter& reporter) {
    time_limit = limits.time;
    search_reporter = &reporter;
    last_clock = std::clock();
    cpu_elapsed = 0;
    clock_countdown = CLOCK_READ_INTERVAL;
}

// Made at every node; the time is booked only once more than CLOCK_STEP
// ticks have passed. True when the search must stop: the time limit is
// exceeded, or the reporter's input poll says a command is waiting.
inline bool clock_test() {
    if (--clock_countdown > 0) return false;
    clock_countdown = CLOCK_READ_INTERVAL;
    const long now = std::clock();
    if (now < last_clock) {
        log_printf("clock time cycle detected!\n");
        last_clock = now;
    } else if (now - last_clock > CLOCK_STEP) {
        cpu_elapsed += double(now - last_clock) / CLOCK_TICKS_PER_SECOND;
        last_clock = now;
        if (cpu_elapsed > double(time_limit)) return true;
        if (search_reporter->input_waiting != nullptr && search_reporter->input_waiting()) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvik
