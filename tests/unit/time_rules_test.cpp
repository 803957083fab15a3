// The time rules: what a search may spend, from the clocks the GUI gives.
#include "driver/time_rules.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tarvik;

namespace {

// ---- UCI: one move on a clock -----------------------------------------------

struct PlanCase {
    const char* what;
    int64_t left, inc, togo, overhead;
    int64_t target, most;
};

TEST(TimeRules, MoveTimeOnAClock) {
    const PlanCase cases[] = {
        {"sudden death", 60000, 0, NOT_GIVEN, 30, 1969, 5907},
        {"an increment", 60000, 1000, NOT_GIVEN, 30, 2935, 8805},
        {"a negative increment counts as none", 60000, -500, NOT_GIVEN, 30, 1969, 5907},
        {"moves to go", 60000, 0, 10, 30, 5967, 17901},
        {"more moves to go than the share", 60000, 0, 50, 30, 1969, 5907},
        {"the last move of a control", 10000, 0, 1, 30, 7976, 8973},
        {"a tiny clock", 50, 0, NOT_GIVEN, 30, 0, 0},
        {"an overhead above the clock", 20, 0, NOT_GIVEN, 100, 0, 0},
        {"a clock below zero", -500, 100, NOT_GIVEN, 30, 0, 0},
        {"a huge clock and increment", 1000000000000000, 1000000000000000, NOT_GIVEN, 30,
         199999999999994, 499999999999985},
    };
    for (const PlanCase& c : cases) {
        const MoveTime t = plan_move_time(c.left, c.inc, c.togo, c.overhead);
        EXPECT_EQ(t.target, c.target) << c.what;
        EXPECT_EQ(t.most, c.most) << c.what;
        EXPECT_LE(t.target, t.most) << c.what;
    }
}

// ---- UCI: a go's wall-clock limits ----------------------------------------------

struct GoCase {
    const char* what;
    GoClock clock;
    int64_t lag;
    bool pondered;
    int64_t wall_time, soft_time;  // microseconds
};

TEST(TimeRules, GoLimitsOnTheWallClock) {
    const GoCase cases[] = {
        {"nothing named", {}, 0, false, NO_LIMIT, NO_LIMIT},
        {"movetime less the overhead", {.movetime = 1000}, 0, false, 970000, NO_LIMIT},
        {"movetime below twice the overhead", {.movetime = 40}, 0, false, 20000, NO_LIMIT},
        {"a clock: three targets, none begun", {.own = 60000}, 0, false, 5907000, 984500},
        {"a clock, a shorter movetime",
         {.own = 60000, .movetime = 2000},
         0,
         false,
         1970000,
         984500},
        {"after a ponderhit: the target", {.own = 60000}, 0, true, 1969000, 984500},
        {"after a ponderhit, movetime", {.movetime = 1000}, 0, true, 970000, NO_LIMIT},
        {"an empty clock", {.own = 0}, 0, false, 0, 500},
        {"a fallback", {.fallback = true}, 0, false, 1000000, NO_LIMIT},
        {"a fallback below movetime",
         {.movetime = 5000, .fallback = true},
         0,
         false,
         1000000,
         NO_LIMIT},
        {"a lag above the overhead", {.movetime = 1000}, 200, false, 800000, NO_LIMIT},
        {"a lag below it", {.movetime = 1000}, 10, false, 970000, NO_LIMIT},
    };
    for (const GoCase& c : cases) {
        const GoTime limits = go_time_limits(c.clock, 30, c.lag, c.pondered);
        EXPECT_EQ(limits.wall_time, c.wall_time) << c.what;
        EXPECT_EQ(limits.soft_time, c.soft_time) << c.what;
    }
}

// ---- UCI: the search after a go mate without a mate ---------------------------

TEST(TimeRules, SearchAfterAMateNotFound) {
    // A go of 5 s on the wall clock (or none), three lines at a level.
    constexpr SearchLimits GO = {
        .start = 777, .wall_time = 5000000, .poll_step = 5000, .lines = 3, .elo = 900};
    constexpr SearchLimits UNTIMED = {.start = 777, .poll_step = 5000, .lines = 3, .elo = 900};
    constexpr SearchLimits PONDER = {
        .start = 777, .wall_time = 5000000, .ponder = true, .lines = 3, .elo = 900};
    enum Kind { OWN, ONE_SECOND, QUICK };
    struct Case {
        const char* what;
        SearchLimits go;
        bool named;
        MateSpent spent;
        Kind expected;
    };
    const Case cases[] = {
        {"time left: the go's own", GO, false, {.wall_time = 4999999}, OWN},
        {"the wall time spent", GO, false, {.wall_time = 5000000}, QUICK},
        {"a stop", GO, false, {.stopped = true, .wall_time = 10}, QUICK},
        {"a stop before a depth", UNTIMED, true, {.stopped = true}, QUICK},
        {"no limit named", UNTIMED, false, {.wall_time = 99000000}, ONE_SECOND},
        {"a depth, nodes or infinite", UNTIMED, true, {.wall_time = 99000000}, OWN},
        {"pondering: no wall time of its own yet",
         PONDER,
         false,
         {.wall_time = 6000000},
         ONE_SECOND},
        {"the processor time spent",
         {.cpu_time = 2000000, .lines = 3, .elo = 900},
         true,
         {.cpu_time = 2000001},
         QUICK},
        {"the processor time just reached",
         {.cpu_time = 2000000},
         true,
         {.cpu_time = 2000000},
         OWN},
    };
    for (const Case& c : cases) {
        const AfterMate next = after_mate_search(c.go, c.named, c.spent);
        const SearchLimits& l = next.limits;
        EXPECT_EQ(next.reads_input, c.expected != QUICK) << c.what;
        EXPECT_EQ(l.lines, c.go.lines) << c.what;
        EXPECT_EQ(l.elo, c.go.elo) << c.what;
        EXPECT_EQ(l.start, c.go.start) << c.what;
        if (c.expected == OWN) {
            EXPECT_EQ(l.wall_time, c.go.wall_time) << c.what;
            EXPECT_EQ(l.cpu_time, c.go.cpu_time) << c.what;
            EXPECT_EQ(l.depth, c.go.depth) << c.what;
            EXPECT_EQ(l.ponder, c.go.ponder) << c.what;
        } else {
            EXPECT_EQ(l.cpu_time, NO_LIMIT_NAMED_US) << c.what;
            EXPECT_EQ(l.wall_time, NO_LIMIT) << c.what;
            EXPECT_EQ(l.depth, c.expected == QUICK ? QUICK_SEARCH_DEPTH : SEARCH_DEPTH) << c.what;
            EXPECT_FALSE(l.ponder) << c.what;
        }
    }
}

// The lag the clocks show: followed at once when it rises, slowly when it
// falls; what is no lag leaves it alone.
TEST(TimeRules, LagAsTheClocksShowIt) {
    struct Case {
        const char* what;
        int64_t lag, before, inc, spent, now;
        int64_t expected;
    };
    const Case cases[] = {
        {"a first lag", 0, 10000, 100, 500, 9550, 50},
        {"a smaller one", 50, 10000, 100, 500, 9590, 40},
        {"a clock that gained", 50, 10000, 100, 500, 9700, 50},
        {"more than a second", 50, 10000, 100, 500, 8000, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(watch_lag(c.lag, c.before, c.inc, c.spent, c.now), c.expected) << c.what;
    }
}

// ---- xboard -----------------------------------------------------------------

TEST(TimeRules, XboardClockGivesWholeSeconds) {
    EXPECT_EQ(clock_time_limit(40000), 20);
    EXPECT_EQ(clock_time_limit(39999), 19);
    EXPECT_EQ(clock_time_limit(1999), 0);
    EXPECT_EQ(clock_time_limit(-500), 0);
    EXPECT_EQ(clock_time_limit(INT_MAX), 1073741);
}

TEST(TimeRules, XboardTurn) {
    struct Case {
        const char* what;
        XboardTime time;
        int64_t cpu_time, wall_time;  // microseconds
    };
    const Case cases[] = {
        {"st 5: sent a margin early", {.time_limit = 5, .fixed_time = true}, 5000000, 4900000},
        {"st 0: one clock step", {.time_limit = 0, .fixed_time = true}, 0, 100000},
        {"no time given", {}, 0, 100000},
        {"a clock of 10 minutes", {.time_limit = 30, .engine_clock = 60000}, 30000000, 30000000},
        {"a clock of 15 s: one clock step", {.engine_clock = 1500}, 0, 100000},
        {"a clock of 2 s: its share", {.engine_clock = 200}, 0, 66666},
        {"a clock of 20 ms: none of it", {.engine_clock = 2}, 0, 0},
        {"a clock below zero", {.engine_clock = -500}, 0, 0},
        {"st with a clock: st rules",
         {.time_limit = 2, .fixed_time = true, .engine_clock = 200},
         2000000,
         1900000},
    };
    for (const Case& c : cases) {
        const SearchLimits limits = xboard_turn_limits(c.time, 7, 123456);
        EXPECT_EQ(limits.cpu_time, c.cpu_time) << c.what;
        EXPECT_EQ(limits.wall_time, c.wall_time) << c.what;
        EXPECT_EQ(limits.soft_time, NO_LIMIT) << c.what;
        EXPECT_EQ(limits.depth, 7) << c.what;
        EXPECT_EQ(limits.start, 123456) << c.what;
    }
}

}  // namespace
