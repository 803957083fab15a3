// Text to moves (matching a typed or journal word against the root list) and
// variations printed in SAN.
#pragma once

#include "position/board.h"

namespace tarvik {

// Index of the first root-list entry whose SAN, or else whose coordinate
// text, begins with `text`; -1 when none does. With `verbose` 1 a miss also
// prints the word and the SAN of every entry, nine to a line.
int find_move(const char* text, int verbose);

// Prints " SAN" for `move` and for each move of `rest` (ended by MOVE_NONE),
// playing them through and taking them back. Stops after a move played from a
// repeated position; a move that leaves its own king attacked ends the line
// with a hash-fault report. Prints no newline of its own.
void print_pv(MoveWord move, const MoveWord* rest);

}  // namespace tarvik
