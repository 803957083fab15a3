// What one search may spend, and whom it tells what it finds.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

// The iterations of think at most: analysis, and a game without a depth limit.
constexpr int SEARCH_DEPTH = 32;
// The longest mate that the mate solver looks for, in moves.
constexpr int MATE_MOVES = 32;
// The Elo scale of the levels: LEVEL_ELO_FULL and above is full strength.
constexpr int LEVEL_ELO_LOWEST = 600;
// Full strength's own figure, measured on the same scale (bench/levels-match.mjs).
constexpr int LEVEL_ELO_FULL = 1867;

// Every time of the search's interface is in microseconds; a limit that is
// not set is NO_LIMIT, which no count reaches.
constexpr int64_t NO_LIMIT = INT64_MAX;
constexpr int64_t US_PER_MS = 1000;
constexpr int64_t US_PER_SECOND = 1000000;

// The limits of one search. The wall-clock limits count from `start`, and
// so does the time the reporter is given; think always ends its first
// iteration, whatever the time.
struct SearchLimits {
    int depth = SEARCH_DEPTH;      // iterations of think
    int mate_moves = MATE_MOVES;   // the mate solver: mates in at most this many moves
    int64_t start = 0;             // wall_now() (search/clock.h); 0: when the search starts
    int64_t cpu_time = NO_LIMIT;   // processor time
    int64_t wall_time = NO_LIMIT;  // wall clock: the search stops there
    int64_t soft_time = NO_LIMIT;  // wall clock: think starts no iteration past it
    int64_t nodes = NO_LIMIT;      // positions entered (visit_count)
    // The input poll is also asked every this long on the wall clock, not
    // only at the steps of processor time.
    int64_t poll_step = NO_LIMIT;
    // Pondering: the wall-clock limits count from the ponderhit instead, and
    // until it comes there are none.
    bool ponder = false;
    // Root moves given exact scores in each iteration, best first (MultiPV);
    // 1 is the single line with its zero-window scan.
    int lines = 1;
    // No iteration after the first starts once the search has entered this
    // many positions (a limited strength's budget).
    int64_t soft_nodes = NO_LIMIT;
    // A level below LEVEL_ELO_FULL searches its own lines, nodes and depth
    // within the limits above and plays one of its lines by its choice.
    int elo = LEVEL_ELO_FULL;
    // Search threads, the calling one counted, as far as the helpers
    // (search/threads.h) go.
    int threads = 1;
};

// What the reporter's input poll found while the search runs: nothing for
// it, a command that ends it (stop, quit), or the ponderhit.
enum class SearchEvent { NONE, STOP, QUIT, PONDERHIT };

// The line of a result that has none.
inline constexpr MoveWord NO_LINE[] = {MOVE_NONE};

// One result of a search as its reporter gets it: what a GUI shows of an
// iteration, a root move or a depth of the mate solver. Lines with more than
// one result per iteration (MultiPV) carry their place in it.
struct SearchUpdate {
    int depth = 0;                   // think's iteration, or the mate solver's depth
    int entry = 0;                   // the root entry it is about
    MoveWord move = MOVE_NONE;       // that entry's move
    int score = 0;                   // its score (after a take-over: the scan's)
    const MoveWord* line = NO_LINE;  // the moves behind `move`, ended by MOVE_NONE
    int number = 0;                  // root_move: the entry's place in the iteration, from 1;
                                     // numbered_line: the line's, best first, from 1
    int64_t nodes = 0;               // nodes of this iteration or depth (node_count)
    int64_t generations = 0;         // move generations of it (gen_count)
    int64_t total_nodes = 0;         // positions entered since the search began
    int64_t cpu_time = 0;            // processor time since the search began
    int64_t wall_time = 0;           // wall-clock time since the limits' start
    int hashfull = 0;                // permille of the transposition table in use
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
    // Asked at each clock step: stop and quit end the search as a timeout
    // does, a ponderhit starts the limits of a ponder search.
    SearchEvent (*input_poll)() = nullptr;
    // A root entry is about to be searched, the `number`-th of the
    // iteration (the best first).
    void (*root_move)(const SearchUpdate&) = nullptr;
    // With more than one line: each of the iteration's lines, best first,
    // with its place in `number`, given once the iteration is whole.
    void (*numbered_line)(const SearchUpdate&) = nullptr;
};

// Prints nothing and lets no input stop the search (the bench, the tools).
inline constexpr SearchReporter QUIET_REPORTER = {};

}  // namespace tarvik
