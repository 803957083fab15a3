#include "search/trans_table.h"

namespace tarvik {

TTEntry* trans_table[2];

long last_clock;
int clock_countdown;
double cpu_elapsed;
int time_limit;
int64_t node_count;
int64_t gen_count;
int64_t visit_count;

}  // namespace tarvik
