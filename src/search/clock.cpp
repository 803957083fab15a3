#include "search/clock.h"

namespace tarvik {

long last_clock;
int clock_countdown;
int cpu_countdown;
double cpu_elapsed;
int time_limit;
int64_t node_count;
int64_t gen_count;
int64_t visit_count;
int64_t wall_deadline;
int64_t soft_deadline;
bool wall_grace;
int64_t node_stop;
int64_t wall_poll_step;
int64_t next_wall_poll;

const SearchReporter* search_reporter = &QUIET_REPORTER;

}  // namespace tarvik
