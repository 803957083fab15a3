// UCI's search output: info lines with counters, scores in UCI's units and
// lines in UCI's move text; the search's reporter; bestmove.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

// Info lines and the input poll of a search under go.
extern const SearchReporter UCI_REPORTER;
// The same lines for a search that no input may stop.
extern const SearchReporter UCI_DEAF_REPORTER;

// The counters of the next info lines start now, and no line is shown yet.
void start_search_output();

// "info depth D" with the counters of `nodes`: a mate solver's depth.
void print_depth_info(int depth, int64_t nodes);

// "info depth D score mate M" with the counters of `nodes` and the line of
// `move` and pv_buffer behind it.
void print_mate_info(int depth, int moves, MoveWord move, int64_t nodes);

// "bestmove M", with "ponder P" where the line of M has a reply.
void print_bestmove(MoveWord best);

}  // namespace tarvik
