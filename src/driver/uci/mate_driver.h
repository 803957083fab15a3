// go mate: the mate solver under UCI, with its own info lines.
#pragma once

#include "search/limits.h"

namespace tarvik {

// The shortest mate in at most `moves` moves within `limits`; its first move
// becomes the best entry. Reports the mate or that there is none; true when
// it found one.
bool solve_mate(int moves, const SearchLimits& limits);

}  // namespace tarvik
