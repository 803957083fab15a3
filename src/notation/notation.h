// Moves as text: coordinate notation, the standard coordinate form and
// standard algebraic notation, and variations printed in SAN.
#pragma once

#include "position/board.h"

namespace tarvik {

constexpr int MOVE_TEXT_SIZE = 16;
extern char move_text[MOVE_TEXT_SIZE];

// Coordinate text of any move (e2e4, e7e8Q, o-o, NUL) into move_text.
void move_to_coord(MoveWord move);

// The standard coordinate form of a root-list move of the side to move, as
// GUIs send it and UCI writes it, into move_text: from and to squares,
// castling as the king's two-square move (e1g1), a lower-case promotion
// letter (e7e8q).
void move_to_standard_coord(MoveWord move);

// SAN with check and mate marks into move_text; "??" for a move that leaves
// the mover's king attacked. The position is unchanged afterwards.
void move_to_san(MoveWord move);

// Prints " SAN" (with `coordinates`, the standard coordinate form) for
// `move` and for each move of `rest` (ended by MOVE_NONE),
// playing them through and taking them back. Stops after a move played from a
// repeated position; a move that leaves its own king attacked ends the line
// with a hash-fault report. Prints no newline of its own.
void print_pv(MoveWord move, const MoveWord* rest, bool coordinates = false);

}  // namespace tarvik
