#include "driver/time_rules.h"

#include <algorithm>

namespace tarvik {

namespace {

// The shortest search of the processor-time rule: one step of its clock.
constexpr int64_t SHORTEST_SEARCH_US = 100000;
// Under st the move is sent this long before the time is up.
constexpr int64_t FIXED_TIME_MARGIN_US = 100000;
// On a clock, what is kept back for the GUI's lag.
constexpr int64_t GUI_LAG_US = 30000;

}  // namespace

SearchLimits xboard_turn_limits(const XboardTime& t, int depth, int64_t start) {
    const int64_t cpu = int64_t(t.time_limit) * US_PER_SECOND;
    int64_t wall = std::max(cpu, SHORTEST_SEARCH_US);
    if (t.fixed_time) {
        if (t.time_limit > 0) wall -= FIXED_TIME_MARGIN_US;
    } else if (t.engine_clock != NO_CLOCK && t.time_limit == 0) {
        const int64_t clock = std::max(t.engine_clock, 0) * int64_t(10000);
        wall = std::min({wall, clock / CLOCK_SHARE_MOVES, clock - GUI_LAG_US});
    }
    return {
        .depth = depth, .start = start, .cpu_time = cpu, .wall_time = std::max<int64_t>(wall, 0)};
}

MoveTime plan_move_time(int64_t left, int64_t inc, int64_t togo, int64_t overhead) {
    const int64_t usable = std::max<int64_t>(left - overhead, 0);
    const int64_t moves = std::min<int64_t>(togo > 0 ? togo : CLOCK_SHARE_MOVES, CLOCK_SHARE_MOVES);
    inc = std::max<int64_t>(inc, 0);
    const bool last = moves == 1;
    const int64_t pool = left + inc * (moves - 1) - overhead * (moves + 1);
    const int64_t share = std::max<int64_t>(pool, 0) / moves;
    const int64_t target = std::min(share, last ? usable * 8 / 10 : usable / 5);
    return {target, std::min(target * 3, last ? usable * 9 / 10 : usable / 2)};
}

GoTime go_time_limits(const GoClock& c, int64_t overhead, int64_t lag, bool pondered) {
    overhead = std::max(overhead, lag);
    GoTime limits;
    int64_t most = NOT_GIVEN;  // ms
    if (c.own != NOT_GIVEN) {
        const MoveTime t =
            plan_move_time(c.own, c.inc == NOT_GIVEN ? 0 : c.inc, c.movestogo, overhead);
        most = t.most;
        limits.soft_time = std::max<int64_t>(t.target, 1) * (US_PER_MS / 2);
    }
    if (c.movetime != NOT_GIVEN) {
        const int64_t ms = std::max(c.movetime - overhead, c.movetime / 2);
        most = most == NOT_GIVEN ? ms : std::min(most, ms);
    }
    if (c.fallback) most = most == NOT_GIVEN ? FALLBACK_MS : std::min(most, FALLBACK_MS);
    // A time already past stops the search once its first iteration is done.
    if (most != NOT_GIVEN) limits.wall_time = std::max<int64_t>(most, 0) * US_PER_MS;
    if (pondered && limits.soft_time != NO_LIMIT && limits.wall_time != NO_LIMIT) {
        limits.wall_time = std::min(limits.wall_time, 2 * limits.soft_time);
    }
    return limits;
}

AfterMate after_mate_search(const SearchLimits& limits, bool named, const MateSpent& spent) {
    const bool time_spent =
        spent.cpu_time > limits.cpu_time || (timed(limits) && spent.wall_time >= limits.wall_time);
    const SearchLimits second = {.start = limits.start,
                                 .cpu_time = NO_LIMIT_NAMED_US,
                                 .lines = limits.lines,
                                 .elo = limits.elo,
                                 .threads = limits.threads};
    if (spent.stopped || time_spent) {
        SearchLimits quick = second;
        quick.depth = QUICK_SEARCH_DEPTH;
        return {quick, false};
    }
    if (!timed(limits) && !named) return {second, true};
    return {limits, true};
}

int64_t watch_lag(int64_t lag, int64_t before, int64_t inc, int64_t spent, int64_t now) {
    const int64_t lost = before + inc - now - spent;
    if (lost < 0 || lost > MOST_LAG_MS) return lag;
    return std::max(lost, (3 * lag + lost) / 4);
}

}  // namespace tarvik
