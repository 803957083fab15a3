// Making and taking back moves; the only way the position changes after set-up.
#pragma once

#include "position/board.h"

namespace tarvik {

// Plays a pseudo-legal move (or MOVE_NULL) for the side to move and pushes
// the new position's history entry. Legality is the caller's test.
void make_move(MoveWord move);

// Takes back the move that led to the current history entry.
void unmake_move();

}  // namespace tarvik
