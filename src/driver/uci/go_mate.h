// go mate: the mate solver under UCI, with its own info lines.
#pragma once

#include "search/limits.h"
#include "search/mate.h"

namespace tarvik {

// The shortest mate in at most `moves` moves within `limits`, its depths
// told to `reporter`; a mate's first move becomes the best entry. Reports
// that there is none, or that the time ran out first.
MateStatus solve_mate(int moves, const SearchLimits& limits, const SearchReporter& reporter);

}  // namespace tarvik
