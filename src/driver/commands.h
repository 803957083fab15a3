// The protocol command interpreter: one input line at a time.
#pragma once

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int SETBOARD_WORDS = 10;
constexpr int SETBOARD_FIRST_WORD_MAX = 1023;  // the piece placement
constexpr int SETBOARD_WORD_MAX = 31;
constexpr int SETBOARD_TEXT_MAX = 1023;

// ---- globals ------------------------------------------------------------

// 1 after st until level: time then leaves the time per search alone.
extern int fixed_time_per_move;

// ---- functions ----------------------------------------------------------

// Acts on `line`, whose first word is `word`. Returns for the next pass of the
// game loop; quit and exit outside analysis end the program instead.
void interpret_command(const char* word, const char* line);

}  // namespace tarvik
