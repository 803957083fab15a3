// The protocol command interpreter: one input line at a time.
#pragma once

namespace tarvik {

// ---- globals ------------------------------------------------------------

// 1 after st until level: time then leaves the time per search alone.
extern int fixed_time_per_move;

// After "rejected san": the engine's moves and lines go out as e2e4, e1g1,
// e7e8q (the journal keeps SAN).
extern bool coordinate_moves;

// Set by analyze: the analysis runs again even if the position is the same.
extern bool analysis_changed;

// ---- functions ----------------------------------------------------------

// Acts on `line`, whose first word is `word`. Returns for the next pass of the
// game loop; quit and exit outside analysis end the program instead.
void interpret_command(const char* word, const char* line);

}  // namespace tarvik
