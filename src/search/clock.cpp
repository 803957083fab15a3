#include "search/clock.h"

namespace tarvik {

SearchClock search_clock;
int64_t node_count;
int64_t gen_count;
int64_t visit_count;

}  // namespace tarvik
