#include "search/clock.h"

namespace tarvik {

long last_clock;
int clock_countdown;
double cpu_elapsed;
int time_limit;
int64_t node_count;
int64_t gen_count;
int64_t visit_count;

const SearchReporter* search_reporter = &QUIET_REPORTER;

}  // namespace tarvik
