// Moves as text: coordinate notation and standard algebraic notation.
#pragma once

#include "position/board.h"

namespace tarvik {

constexpr int MOVE_TEXT_SIZE = 16;
extern char move_text[MOVE_TEXT_SIZE];

// Coordinate text of any move (e2e4, e7e8Q, o-o, NUL) into move_text.
void move_to_coord(MoveWord move);

// SAN with check and mate marks into move_text; "??" for a move that leaves
// the mover's king attacked. The position is unchanged afterwards.
void move_to_san(MoveWord move);

}  // namespace tarvik
