// UCI's search output: info lines with counters, scores in UCI's units and
// lines in UCI's move text; the search's reporter; bestmove.
#pragma once

#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

// Info lines and the input poll of a search under go.
extern const SearchReporter UCI_REPORTER;
// The same lines for a search that no input may stop.
extern const SearchReporter UCI_DEAF_REPORTER;

// The counters of the next info lines start now, and no line is shown yet.
void start_search_output();

// "bestmove M", with "ponder P" where the line of M has a reply.
void print_bestmove(MoveWord best);

}  // namespace tarvik
