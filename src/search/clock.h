// The time and node tests shared by the searches, and their node counters.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "base/log.h"
#include "search/limits.h"

namespace tarvik {

constexpr long CLOCK_STEP = 100000;
constexpr double CLOCK_TICKS_PER_SECOND = 1000000.0;
// The limits are looked at when this many nodes have passed since the last
// look: a few microseconds against the 0.1 s step. The wall clock is read
// through the vDSO at every look; the processor clock is a system call that
// costs many nodes (the kernel sums the threads' times under a lock), so it is
// read at every CPU_READ_LOOKS-th look only.
constexpr int CLOCK_READ_INTERVAL = 64;
constexpr int CPU_READ_LOOKS = 16;

extern long last_clock;
extern int clock_countdown;  // nodes until the next look
extern int cpu_countdown;    // looks until the next processor-clock reading
extern double cpu_elapsed;
extern int time_limit;  // seconds of processor time
extern int64_t node_count;
extern int64_t gen_count;
// Every position entered by the full-width and the capture search; nothing
// resets it but its reader (the bench and the tool's search).
extern int64_t visit_count;

// The reporter of the search under way, whose input poll the clock test asks.
extern const SearchReporter* search_reporter;

// The wall-clock and node limits of the search under way (SearchLimits; the
// node limit as the visit_count to stop at). A front end may set the
// deadlines while the search runs. While wall_grace is set, the deadline
// waits (think's first iteration).
extern int64_t wall_deadline;
extern int64_t soft_deadline;
extern bool wall_grace;
extern int64_t node_stop;
extern int64_t wall_poll_step;
extern int64_t next_wall_poll;

// Microseconds of the steady clock: wall-clock time that no setting of the
// system's date moves.
inline int64_t wall_now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Starts the budget of one search call under `limits`.
inline void start_clock(const SearchLimits& limits, const SearchReporter& reporter) {
    time_limit = limits.time;
    search_reporter = &reporter;
    wall_deadline = limits.deadline;
    soft_deadline = limits.soft_deadline;
    wall_grace = false;
    node_stop = limits.nodes > 0 ? visit_count + limits.nodes : 0;
    wall_poll_step = limits.poll_step;
    next_wall_poll = 0;
    last_clock = std::clock();
    cpu_elapsed = 0;
    clock_countdown = CLOCK_READ_INTERVAL;
    cpu_countdown = CPU_READ_LOOKS;
}

// Made at every node; the limits are looked at every CLOCK_READ_INTERVAL
// nodes (the node limit nearer as it comes), and the processor time
// is booked only once more than CLOCK_STEP ticks have passed. True when the
// search must stop: a limit is reached, or the reporter's input poll says a
// command is waiting. A search without wall-clock and node limits counts the
// same nodes whatever the time.
inline bool clock_test() {
    if (--clock_countdown > 0) return false;
    clock_countdown = CLOCK_READ_INTERVAL;
    if (node_stop != 0) {
        const int64_t left = node_stop - visit_count;
        if (left <= 0) return true;
        if (left < CLOCK_READ_INTERVAL) clock_countdown = int(left);
    }
    if (wall_deadline != 0 || wall_poll_step != 0) {
        const int64_t wall = wall_now();
        if (wall_deadline != 0 && !wall_grace && wall >= wall_deadline) return true;
        if (wall_poll_step != 0 && wall >= next_wall_poll) {
            next_wall_poll = wall + wall_poll_step;
            if (search_reporter->input_waiting != nullptr && search_reporter->input_waiting()) {
                return true;
            }
        }
    }
    if (--cpu_countdown > 0) return false;
    cpu_countdown = CPU_READ_LOOKS;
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
