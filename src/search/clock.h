// The time and node tests shared by the searches, and their node counters.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "base/log.h"
#include "search/limits.h"

namespace tarvik {

// Processor time is booked in steps of more than this many microseconds.
constexpr int64_t CLOCK_STEP = 100000;
// POSIX: the processor clock counts microseconds, the unit of the limits.
static_assert(CLOCKS_PER_SEC == US_PER_SECOND);
// The limits are looked at when this many nodes have passed since the last
// look: a few microseconds against the 0.1 s step. The wall clock is read
// through the vDSO at every look; the processor clock is a system call that
// costs many nodes (the kernel sums the threads' times under a lock), so it is
// read at every CPU_READ_LOOKS-th look only.
constexpr int CLOCK_READ_INTERVAL = 64;
constexpr int CPU_READ_LOOKS = 16;

// The budget of the search under way, as start_clock sets it from the
// search's limits, and how much of it is spent.
struct SearchClock {
    // Processor time, in microseconds: the clock's reading when a step was
    // last booked, the time booked since the start, and the limit.
    int64_t last_clock = 0;
    int64_t cpu_elapsed = 0;
    int64_t cpu_limit = NO_LIMIT;
    int clock_countdown = 0;  // nodes until the next look
    int cpu_countdown = 0;    // looks until the next processor-clock reading
    // Wall clock, in wall_now() microseconds: where the limits and the
    // reported time count from; the deadline, which waits while wall_grace
    // is set (think's first iteration); the soft deadline, past which think
    // starts no iteration. NO_LIMIT where there is none.
    int64_t origin = 0;
    int64_t wall_deadline = NO_LIMIT;
    int64_t soft_deadline = NO_LIMIT;
    bool wall_grace = false;
    // A ponder search: its wall-clock limits, which start at the ponderhit.
    bool pondering = false;
    int64_t ponder_wall_time = NO_LIMIT;
    int64_t ponder_soft_time = NO_LIMIT;
    int64_t node_stop = NO_LIMIT;  // the visit_count to stop at
    int64_t poll_step = NO_LIMIT;
    int64_t next_poll = 0;
    int64_t visits_at_start = 0;
    // Whose input poll the clock test asks.
    const SearchReporter* reporter = &QUIET_REPORTER;
    // With helper threads, asked at every look (true: stop): a helper tells
    // its count and reads the stop; the main thread reads the helpers'
    // counts into `others`, which the node limit and the reports add.
    bool (*crew_look)() = nullptr;
    int64_t others = 0;
};

extern constinit thread_local SearchClock search_clock;

// The search's counters: nodes and move generations of the iteration (the
// searches reset them), and every position entered by the full-width and the
// capture search, which nothing resets but its reader (the bench and the
// tool's search).
extern constinit thread_local int64_t node_count;
extern constinit thread_local int64_t gen_count;
extern constinit thread_local int64_t visit_count;

// Microseconds of processor time that the program has used.
inline int64_t cpu_now() {
    return int64_t(std::clock());
}

// Microseconds of the steady clock: wall-clock time that no setting of the
// system's date moves.
inline int64_t wall_now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// `time` from `from`, NO_LIMIT for none.
constexpr int64_t time_after(int64_t from, int64_t time) {
    return time == NO_LIMIT ? NO_LIMIT : from + time;
}

// Starts the budget of one search call under `limits`.
inline void start_clock(const SearchLimits& limits, const SearchReporter& reporter) {
    SearchClock& c = search_clock;
    c.cpu_limit = limits.cpu_time;
    c.reporter = &reporter;
    c.origin = limits.start != 0 ? limits.start : wall_now();
    c.pondering = limits.ponder;
    c.ponder_wall_time = limits.wall_time;
    c.ponder_soft_time = limits.soft_time;
    c.wall_deadline = limits.ponder ? NO_LIMIT : time_after(c.origin, limits.wall_time);
    c.soft_deadline = limits.ponder ? NO_LIMIT : time_after(c.origin, limits.soft_time);
    c.wall_grace = false;
    c.node_stop = time_after(visit_count, limits.nodes);
    c.poll_step = limits.poll_step;
    c.next_poll = 0;
    c.visits_at_start = visit_count;
    c.others = 0;
    c.last_clock = cpu_now();
    c.cpu_elapsed = 0;
    c.clock_countdown = CLOCK_READ_INTERVAL;
    c.cpu_countdown = CPU_READ_LOOKS;
}

// The counters and the time of the search under way, in an update for its
// reporter.
inline SearchUpdate clock_update(int depth) {
    SearchClock& c = search_clock;
    if (c.crew_look != nullptr) c.crew_look();
    return {.depth = depth,
            .nodes = node_count,
            .generations = gen_count,
            .total_nodes = visit_count - c.visits_at_start + c.others,
            .cpu_time = c.cpu_elapsed,
            .wall_time = wall_now() - c.origin};
}

// Asks the reporter's input poll; true when the search must stop. A
// ponderhit starts a ponder search's wall-clock limits.
bool poll_input();

// Made at every node; the limits (and the helper threads) are looked at
// every CLOCK_READ_INTERVAL nodes (the node limit nearer as it comes), and the processor time
// is booked only once more than CLOCK_STEP has passed. True when the
// search must stop: a limit is reached, or the reporter's input poll says a
// command is waiting. A search without wall-clock and node limits counts the
// same nodes whatever the time.
inline bool clock_test() {
    SearchClock& c = search_clock;
    if (--c.clock_countdown > 0) return false;
    c.clock_countdown = CLOCK_READ_INTERVAL;
    if (c.crew_look != nullptr && c.crew_look()) return true;
    if (c.node_stop != NO_LIMIT) {
        const int64_t left = c.node_stop - visit_count - c.others;
        if (left <= 0) return true;
        if (left < CLOCK_READ_INTERVAL) c.clock_countdown = int(left);
    }
    if (c.wall_deadline != NO_LIMIT || c.poll_step != NO_LIMIT) {
        const int64_t wall = wall_now();
        if (!c.wall_grace && wall >= c.wall_deadline) return true;
        if (c.poll_step != NO_LIMIT && wall >= c.next_poll) {
            c.next_poll = wall + c.poll_step;
            if (poll_input()) return true;
        }
    }
    if (--c.cpu_countdown > 0) return false;
    c.cpu_countdown = CPU_READ_LOOKS;
    const int64_t now = cpu_now();
    if (now < c.last_clock) {
        log_printf("clock time cycle detected!\n");
        c.last_clock = now;
    } else if (now - c.last_clock > CLOCK_STEP) {
        c.cpu_elapsed += now - c.last_clock;
        c.last_clock = now;
        if (c.cpu_elapsed > c.cpu_limit) return true;
        if (poll_input()) return true;
    }
    return false;
}

}  // namespace tarvik
