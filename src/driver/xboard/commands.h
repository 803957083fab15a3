// The protocol command interpreter: one input line at a time.
#pragma once

namespace tarvik {

// ---- functions ----------------------------------------------------------

// Acts on `line`, whose first word is `word`. Returns for the next pass of the
// game loop; quit and exit outside analysis end the program instead.
void interpret_command(const char* word, const char* line);

}  // namespace tarvik
