// What one search may spend, and whom it tells what it finds.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

// The iterations of think at most: analysis, and a game without a depth limit.
constexpr int SEARCH_DEPTH = 32;

// The limits of one search. think and the mate solver copy them into the
// search's own state (time_limit, depth_limit) when they start.
struct SearchLimits {
    int time = 0;   // seconds of processor time
    int depth = 0;  // iterations of think; the mate solver has its own depth
    // Wall-clock limits, in microseconds of wall_now() (search/clock.h); 0 is
    // none. The search stops at `deadline`, but think always ends its first
    // iteration; think starts no iteration past `soft_deadline`.
    int64_t deadline = 0;
    int64_t soft_deadline = 0;
    int64_t nodes = 0;  // positions entered (visit_count); 0 is no limit
    // Where not 0, the input poll is also asked every this many microseconds
    // of wall-clock time, not only at the steps of processor time.
    int64_t poll_step = 0;
};

// The search's output, each front end its own; a member left nullptr is
// not called. Lines come per result of an iteration, never per node.
struct SearchReporter {
    // A root entry's result: the iteration, the entry and the line behind
    // its move.
    void (*thinking_line)(int iteration, int entry, const MoveWord* rest) = nullptr;
    // Another entry beat the best one in the zero-window scan, with `score`,
    // before its re-search.
    void (*takeover)(int iteration, int entry, int score) = nullptr;
    // The time ran out during `iteration`; root_best stands.
    void (*time_out)(int iteration) = nullptr;
    // The mate solver's depth `d` found no mate; and its mate, by `entry`.
    void (*mate_depth_done)(int d) = nullptr;
    void (*mate_found)(int entry, int score) = nullptr;
    // Asked at each clock step: true ends the search as a timeout does.
    bool (*input_waiting)() = nullptr;
    // A root entry is about to be searched in `iteration`; `number` counts
    // them from 1 in the order searched (the best first).
    void (*root_move)(int iteration, int entry, int number) = nullptr;
};

// Prints nothing and lets no input stop the search (the bench, the tools).
inline constexpr SearchReporter QUIET_REPORTER = {};

}  // namespace tarvik
