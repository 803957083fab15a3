// xboard's thinking output: the search's results as the GUI's engine window
// shows them.
#pragma once

#include "search/limits.h"

namespace tarvik {

// "iteration score/5 time nodes  SAN line" per result, the take-over notice,
// the line of a search out of time and the mate solver's progress pairs; no
// input stops the search.
extern const SearchReporter XBOARD_REPORTER;

// The same lines for analysis, where a waiting command ends the search.
extern const SearchReporter XBOARD_ANALYSIS_REPORTER;

}  // namespace tarvik
