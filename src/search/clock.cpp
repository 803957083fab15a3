#include "search/clock.h"

namespace tarvik {

long last_clock;
int clock_countdown;
double cpu_elapsed;
int time_limit;
int64_t node_count;
int64_t gen_count;
int64_t visit_count;

bool (*search_input_poll)() = nullptr;

}  // namespace tarvik
