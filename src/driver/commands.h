// The protocol command interpreter: one input line at a time.
#pragma once

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int ANALYZE_TIME_LIMIT = 1000000;
constexpr int SETBOARD_WORDS = 10;
constexpr int SETBOARD_FIRST_WORD_MAX = 1023;  // the piece placement
constexpr int SETBOARD_WORD_MAX = 31;
constexpr int SETBOARD_TEXT_MAX = 1023;

// ---- functions ----------------------------------------------------------

// Acts on `line`, whose first word is `word`. Returns for the next pass of the
// game loop; quit and exit outside analysis end the program instead.
void interpret_command(const char* word, const char* line);

}  // namespace tarvik
