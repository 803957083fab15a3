// The capture search below the full-width horizon.
#pragma once

#include "position/board.h"

namespace tarvik {

// The captures of one square by one side: two pawns with four promotions
// each, eight knights, one slider per line and the king.
constexpr int QUIESCE_MOVE_ROOM = 32;

// Stand pat on evaluate, then captures, most valuable victim first; from
// capture depth 2 on only victims that have captured themselves. With
// `negate` 1 the window and the fail-soft result are in the view of the side
// that just moved, else of the side to move. Writes the line to `pv`, which
// must lie in pv_buffer.
int quiesce(int negate, int alpha, int beta, int capture_depth, MoveWord* pv);

}  // namespace tarvik
