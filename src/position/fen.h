// Setting up a position from FEN text.
#pragma once

namespace tarvik {

constexpr const char* START_TEMPLATE =
    "rnbqkbnr/pppppppp/eeeeeeee/eeeeeeee/eeeeeeee/eeeeeeee/PPPPPPPP/RNBQKBNR";

extern int fen_white_to_move;
extern int fen_black_to_move;

// Sets the whole position from a NUL-terminated FEN text. Returns 0, or for
// a text or position that set-up refuses the line of its fault, the line
// fatal_check would end with (the board is then undefined): a malformed
// field, or a side not to move in check (2030).
[[nodiscard]] unsigned long try_load_fen(const char* text);

// try_load_fen that ends the program through fatal_check on a refusal.
void load_fen(const char* text);

}  // namespace tarvik
