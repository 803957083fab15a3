// The main loop: every pass rebuilds the game from the start position and the
// journal, then lets the engine move or hands one input line to the commands.
#pragma once

namespace tarvik {

// Runs passes with the engine playing `side` until standard input ends;
// `first_line`, the command that chose xboard, is the first line read.
void game_loop(int side, const char* first_line);

}  // namespace tarvik
