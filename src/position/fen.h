// Setting up a position from FEN text, and compaction of the piece lists.
#pragma once

namespace tarvik {

constexpr const char* START_TEMPLATE =
    "rnbqkbnr/pppppppp/eeeeeeee/eeeeeeee/eeeeeeee/eeeeeeee/PPPPPPPP/RNBQKBNR";

extern int fen_white_to_move;
extern int fen_black_to_move;

// Sets the whole position from a NUL-terminated FEN text; a malformed text
// ends the program through fatal_check with the line of its fault, and so
// does a position whose side not to move is in check (2030).
void load_fen(const char* text);

// Drops the records of captured pieces from the lists (the king lists stay).
void compact_piece_lists();

// Board against lists against counters; prints "err=N" and fails with `line`.
void consistency_check(unsigned long line);

}  // namespace tarvik
