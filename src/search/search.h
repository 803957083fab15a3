// The full-width alpha-beta search with the transposition table.
#pragma once

#include "position/board.h"

namespace tarvik {

constexpr int NULL_MOVE_MATERIAL = 3120;
constexpr int NULL_MOVE_REDUCTION = 3;

// Searches the current position to `depth` plies (check extension, null move
// unless `null_forbidden`, capture search at the horizon). The window and the
// result are in the view of the side that just moved; SCORE_TIMEOUT comes
// back unchanged when time runs out. Writes the best line, ended by
// MOVE_NONE, to `pv`, which must lie in pv_buffer.
int search(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv);

// `search` for the lines of a search of several: at a node with an open
// window the moves after the first are tried in a zero window first, which
// makes the exact scores of moves below the best cheaper to prove. With
// `ordered` (an analysis's lines) the moves go in the lines' own order of
// captures, killer moves and history, which makes them cheaper still;
// without it (a level's lines) in the single line's, which the levels were
// measured with. The single line keeps `search`, node for node.
int search_line(int alpha, int beta, int depth, MoveWord* pv, bool ordered);

// Forgets the lines' killer moves and history: each search of ordered lines
// starts without them.
void clear_line_order();

}  // namespace tarvik
