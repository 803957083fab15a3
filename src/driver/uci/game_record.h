// UCI's game: the position and moves the GUI sent, kept in the journal in
// the engine's own format.
#pragma once

#include "position/board.h"

namespace tarvik {

// Moves of a game, with room left on the history stack for the search line:
// no legal game has 6000 moves.
constexpr int UCI_GAME_PLIES = HISTORY_SIZE - 512;
static_assert(UCI_GAME_PLIES >= 12000);

// The game so far is the start position with no moves, and the board holds
// it (the journal is left alone).
void start_game_record();

// position startpos|fen FEN [moves M1 M2 ...], from tokens. A FEN that cannot
// be set up leaves the game as it was; at an illegal move the game keeps the
// moves before it. Either way the position is refused.
void set_position();

// The last position line could not be taken (`position_refused`): go answers
// no move until a position is set again. The reason is printed as an info
// string.
__attribute__((format(printf, 1, 2))) void refuse_position(const char* format, ...);
bool position_refused();

// A position line that was dropped unread (its notice given then): go then
// answers no move, as after a refused one.
void forget_position();

// The root-list entry whose UCI text is `text`, or -1. GUIs also write the
// promotion letter in upper case.
int find_uci_move(const char* text);

// go ponder searches the position after the reply it expects, which is no
// move of the game yet: the journal holds that last move back until
// reply_played (ponderhit) or until the next position goes on from it. The
// board stays the last position's, whatever the pondering did.
void hold_back_reply();
void reply_played();

// ucinewgame: the start position, the journal emptied.
void new_game();

// The engine's bestmove `move` with its score: when the next position plays
// it, the journal records it as the engine's move.
void remember_answer(MoveWord move, int score);

}  // namespace tarvik
