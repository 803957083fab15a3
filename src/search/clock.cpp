#include "search/clock.h"

namespace tarvik {

constinit thread_local SearchClock search_clock;
constinit thread_local int64_t node_count;
constinit thread_local int64_t gen_count;
constinit thread_local int64_t visit_count;

bool poll_input() {
    SearchClock& c = search_clock;
    if (c.reporter->input_poll == nullptr) return false;
    const SearchEvent e = c.reporter->input_poll();
    if (e != SearchEvent::PONDERHIT) return e != SearchEvent::NONE;
    if (c.pondering) {
        c.pondering = false;
        const int64_t now = wall_now();
        c.wall_deadline = time_after(now, c.ponder_wall_time);
        c.soft_deadline = time_after(now, c.ponder_soft_time);
    }
    return false;
}

}  // namespace tarvik
