// Text to moves: a typed or journal word matched against the root list.
#pragma once

#include "position/board.h"

namespace tarvik {

// Index of the first root-list entry whose SAN, or else whose coordinate
// text, begins with `text`; failing that, the entry whose standard coordinate
// form (e1g1 for castling, e7e8q for a promotion) is `text` as a whole; -1
// when none is. With `verbose` 1 a miss also prints "move WORD" and the list
// of list_root_moves.
int find_move(const char* text, int verbose);

// Prints the SAN of every root-list entry, nine to a line.
void list_root_moves();

}  // namespace tarvik
