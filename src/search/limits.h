// What one search may spend, and whom it tells what it finds.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

// The iterations of think at most: analysis, and a game without a depth limit.
constexpr int SEARCH_DEPTH = 32;
// The longest mate that the mate solver looks for, in moves.
constexpr int MATE_MOVES = 32;

// The limits of one search. think and the mate solver copy them into the
// search's own state (time_limit, depth_limit) when they start.
struct SearchLimits {
    int time = 0;                 // seconds of processor time
    int depth = 0;                // iterations of think
    int mate_moves = MATE_MOVES;  // the mate solver: mates in at most this many moves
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

// One result of a search as its reporter gets it: what a GUI shows of an
// iteration, a root move or a depth of the mate solver. Lines with more than
// one result per iteration would add their index here.
// The line of a result that has none.
inline constexpr MoveWord NO_LINE[] = {MOVE_NONE};

struct SearchUpdate {
    int depth = 0;                   // think's iteration, or the mate solver's depth
    int entry = 0;                   // the root entry it is about
    MoveWord move = MOVE_NONE;       // that entry's move
    int score = 0;                   // its score (after a take-over: the scan's)
    const MoveWord* line = NO_LINE;  // the moves behind `move`, ended by MOVE_NONE
    int number = 0;                  // root_move: the entry's place in the iteration, from 1
    int64_t nodes = 0;               // nodes of this iteration or depth (node_count)
    int64_t generations = 0;         // move generations of it (gen_count)
    int64_t total_nodes = 0;         // positions entered since the search began
    int64_t cpu_us = 0;              // processor time since the search began
};

// The search's output, each front end its own; a member left nullptr is
// not called. Each call gets the value of one result, never a node's.
struct SearchReporter {
    // A root entry's result, with the line behind its move.
    void (*thinking_line)(const SearchUpdate&) = nullptr;
    // Another entry beat the best one in the zero-window scan, with the
    // scan's score and line, before its re-search.
    void (*takeover)(const SearchUpdate&) = nullptr;
    // The time ran out during the iteration; the best entry, without a line.
    void (*time_out)(const SearchUpdate&) = nullptr;
    // The mate solver's depth found no mate (the best entry, without a
    // line); and the mate it found, with its line.
    void (*mate_depth_done)(const SearchUpdate&) = nullptr;
    void (*mate_found)(const SearchUpdate&) = nullptr;
    // Asked at each clock step: true ends the search as a timeout does.
    bool (*input_waiting)() = nullptr;
    // A root entry is about to be searched, the `number`-th of the
    // iteration (the best first).
    void (*root_move)(const SearchUpdate&) = nullptr;
};

// Prints nothing and lets no input stop the search (the bench, the tools).
inline constexpr SearchReporter QUIET_REPORTER = {};

}  // namespace tarvik
