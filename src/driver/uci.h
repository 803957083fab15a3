// The UCI front end: the same engine, spoken to in the other common protocol.
#pragma once

#include "position/board.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

// A position line carries the whole game; a longer line is ignored.
constexpr int UCI_LINE_SIZE = 65536;
// Lines that arrive during a search and wait for its end; one more ends it.
constexpr int UCI_QUEUE_LINES = 16;
// Moves of a game, with room left on the history stack for the search line.
constexpr int UCI_GAME_PLIES = HISTORY_SIZE - 512;
constexpr int UCI_MOVE_TEXT_SIZE = 8;  // e7e8q and its terminating zero

// ---- functions ----------------------------------------------------------

// UCI's text of a root-list move of the side to move: from and to squares,
// castling as the king's two-square move, a lower-case promotion letter.
void move_to_uci(MoveWord move, char* text);

// Answers `first_line` (the "uci" that chose this protocol) and then every
// further input line in UCI; returns at the end of input.
void uci_loop(const char* first_line);

}  // namespace tarvik
