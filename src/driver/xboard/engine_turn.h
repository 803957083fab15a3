// The engine's own move inside a pass, and the search of the analyze command.
#pragma once

#include "driver/time_rules.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int RESIGN_THRESHOLD = -1999;  // a chosen score below it counts towards resigning
constexpr int RESIGN_TURNS = 5;
constexpr int ANALYSIS_MATE_SECONDS = 5;  // processor time of the mate solver before analysis

// ---- globals ------------------------------------------------------------

// What the engine's turns count and what they may spend.
struct EngineTurn {
    int resign_count = 0;    // consecutive turns below RESIGN_THRESHOLD
    int game_time_used = 0;  // WallTime summed over every searched turn since start-up
    // The time of a search (st, time and level: its `time_limit` in seconds,
    // st in force until level, the engine's clock), and its iterations (sd;
    // SEARCH_DEPTH after new).
    XboardTime time;
    int depth_limit = SEARCH_DEPTH;
};
extern EngineTurn turn;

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
