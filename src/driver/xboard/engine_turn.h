// The engine's own move inside a pass, and the search of the analyze command.
#pragma once

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int RESIGN_THRESHOLD = -1999;  // a chosen score below it counts towards resigning
constexpr int RESIGN_TURNS = 5;
constexpr int ANALYSIS_MATE_SECONDS = 5;  // processor time of the mate solver before analysis

// ---- globals ------------------------------------------------------------

extern int resign_count;      // consecutive turns below RESIGN_THRESHOLD
extern int game_time_used;    // WallTime summed over every searched turn since start-up
extern int game_time_limit;   // seconds per search of the engine's turn (st, time)
extern int game_depth_limit;  // iterations of the engine's turn (sd; SEARCH_DEPTH after new)
// The engine's clock as the last time command gave it, in centiseconds
// (NO_CLOCK before the first).
extern int engine_clock;

// ---- functions ----------------------------------------------------------

// Chooses, announces and records the engine's move. The root list holds the
// legal moves of the current position (at least one).
void engine_turn();

// Analyses the current position unless an input line is already waiting:
// looks for a forced mate for a few seconds, then searches with the analyze
// time limit, until a line arrives; sends no move. Does nothing when the
// game is over.
void analysis_search();

}  // namespace tarvik
