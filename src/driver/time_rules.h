// The time rules of the engine's searches, for both protocols: what one
// search may spend, from what the GUI said. Pure functions of their
// arguments; the front ends hand over their own state.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

// The moves a clock is shared over when the GUI names no number: on a short
// clock a search takes at most this share of it, so that the moves come ever
// faster as the clock runs down and the time every move loses to the pipes
// and the GUI does not empty it.
constexpr int CLOCK_SHARE_MOVES = 30;

// xboard: the engine's clock before any time command.
constexpr int NO_CLOCK = -2147483647 - 1;

// UCI: a number that go did not name; any given one lies above.
constexpr int64_t NOT_GIVEN = INT64_MIN;
// A go whose own clock is missing or unreadable searches this long.
constexpr int64_t FALLBACK_MS = 1000;
// After a go mate without a mate: a go that names no limit searches this
// much processor time; after a stop, or once the solver has spent the go's
// time, a quick search of this many iterations within it answers.
constexpr int64_t NO_LIMIT_NAMED_US = US_PER_SECOND;
constexpr int QUICK_SEARCH_DEPTH = 4;
// A timed go with a single legal move searches this many iterations: the
// move is forced, the GUI still gets a line with a score.
constexpr int FORCED_MOVE_DEPTH = 1;
// What the clocks may show of the GUI's lag: more is no lag but another game.
constexpr int64_t MOST_LAG_MS = 1000;

// ---- xboard -------------------------------------------------------------

// The seconds per search on a clock of `centiseconds`: one twentieth of it,
// in whole seconds of processor time.
constexpr int clock_time_limit(int centiseconds) {
    return int((long long)centiseconds * 80 / 400 / 400);
}

// What the xboard side has been told of the time of its turn.
struct XboardTime {
    int time_limit = 0;           // seconds per search (st, time)
    bool fixed_time = false;      // st is in force (until level)
    int engine_clock = NO_CLOCK;  // centiseconds, as the last time command gave it
};

// The time of the engine's turn, counted from `start`: the processor-time
// limit, and on the wall clock the same (its shortest search where that is
// 0); under st less a margin for sending the move; on a clock where the
// whole-second rule gives 0 (below 20 s) never more than the clock's share
// over CLOCK_SHARE_MOVES moves, nor all of it.
SearchLimits xboard_turn_limits(const XboardTime& t, int depth, int64_t start);

// ---- UCI ----------------------------------------------------------------

// What one move may take on a clock, in milliseconds.
struct MoveTime {
    int64_t target;  // on average
    int64_t most;    // never more
};

// The time of one move on a clock of `left` ms with `inc` ms a move and
// `togo` moves to the next control (NOT_GIVEN: to the end of the game),
// each move losing `overhead` ms: an even share of the clock and of the
// increments to come, less the overhead of each of those moves, and never
// more than a fifth of the clock after this move's overhead (most of it
// before the last move of a control). The search stops at three times that,
// and never past half the clock.
MoveTime plan_move_time(int64_t left, int64_t inc, int64_t togo, int64_t overhead);

// A go's time as the mover sees it, in milliseconds, NOT_GIVEN for what it
// does not name.
struct GoClock {
    int64_t own = NOT_GIVEN;  // the mover's clock
    int64_t inc = NOT_GIVEN;  // the mover's increment
    int64_t movestogo = NOT_GIVEN;
    int64_t movetime = NOT_GIVEN;
    bool fallback = false;  // a clock without the mover's own, or a limit without its number
};

// A go's limits on the wall clock, in microseconds; NO_LIMIT for none.
struct GoTime {
    int64_t wall_time = NO_LIMIT;  // the search stops there
    int64_t soft_time = NO_LIMIT;  // no iteration starts past it
};

// The wall-clock limits of a go with the Move Overhead `overhead` ms a move, or the `lag` the
// clocks have shown where that is more: the clock's plan, movetime less the overhead (at least half
// of it), and FALLBACK_MS at most for a fallback. Each iteration takes about twice as long as all
// before it: none starts past half the target, so that a move takes the target on average. With
// `pondered`, the time after a ponderhit: the pondering has done the work
// of the iterations before, so on a clock the move takes its target, not
// the hard limit that an iteration begun while pondering would run into.
GoTime go_time_limits(const GoClock& c, int64_t overhead, int64_t lag, bool pondered);

// Whether a search of `limits` has a wall-clock limit from its start (a
// ponder search's start at its ponderhit).
constexpr bool timed(const SearchLimits& limits) {
    return !limits.ponder && limits.wall_time != NO_LIMIT;
}

// What the mate solver of a go spent, as the search's clock reports it.
struct MateSpent {
    bool stopped = false;   // a stop ended it
    int64_t cpu_time = 0;   // processor time, in microseconds
    int64_t wall_time = 0;  // wall-clock time since the go's start, in microseconds
};

// The search for the move after a go mate whose solver found no mate.
struct AfterMate {
    SearchLimits limits;
    bool reads_input;  // the input poll may end it
};

// The search after the solver of a go of `limits` found no mate, the go
// naming a depth, a node count or infinite where `named`: after a stop, or
// once the solver has spent the go's time on either clock, a quick search
// of QUICK_SEARCH_DEPTH within NO_LIMIT_NAMED_US that reads no input; where
// the go names no limit and no time, NO_LIMIT_NAMED_US of processor time;
// else the go's own limits. Every search keeps the go's start, lines and level.
AfterMate after_mate_search(const SearchLimits& limits, bool named, const MateSpent& spent);

// The lag as the clocks show it after a timed answer of `spent` ms, given
// with the mover's clock `before` and increment `inc`, when the mover's
// clock now shows `now`: what it lost beyond the time the engine took. A
// quick rise is followed at once, a fall slowly; a loss outside
// 0..MOST_LAG_MS leaves `lag` as it was.
int64_t watch_lag(int64_t lag, int64_t before, int64_t inc, int64_t spent, int64_t now);

}  // namespace tarvik
