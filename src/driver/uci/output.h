// UCI's search output: info lines with counters, scores in UCI's units and
// lines in UCI's move text; the search's reporter; bestmove.
#pragma once

#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

// The info lines of a search under go, whose input `poll` reads (nullptr:
// none, and no input stops the search).
SearchReporter uci_reporter(SearchEvent (*poll)());

// No line of the next search is shown yet.
void start_search_output();

// " wdl W D L" after a score, where UCI_ShowWDL asks for it: the chances of
// the side to move with `cp` centipawns (WDL_MATE_CP or more for a mate).
void print_wdl(int cp);

// "bestmove M", with "ponder P" where the line of M has a reply.
void print_bestmove(MoveWord best);

}  // namespace tarvik
