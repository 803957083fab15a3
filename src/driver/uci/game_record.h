// UCI's game: the position and moves the GUI sent, kept in the journal in
// the engine's own format.
#pragma once

#include "position/board.h"

namespace tarvik {

// Moves of a game, with room left on the history stack for the search line.
constexpr int UCI_GAME_PLIES = HISTORY_SIZE - 512;

// The game so far is the start position with no moves, and the board holds
// it (the journal is left alone).
void start_game_record();

// position startpos|fen FEN [moves M1 M2 ...], from tokens. A FEN that cannot
// be set up leaves the game as it was; an illegal move drops it and the
// moves after it.
void set_position();

// ucinewgame: the start position, the journal emptied.
void new_game();

// The engine's bestmove `move` with its score: when the next position plays
// it, the journal records it as the engine's move.
void remember_answer(MoveWord move, int score);

}  // namespace tarvik
