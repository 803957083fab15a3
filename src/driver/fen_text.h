// The text of a position as the GUI sends it, shared by both protocols.
#pragma once

namespace tarvik {

constexpr int FEN_BUFFER_SIZE = 1024;
constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A position's words are joined with one blank after each, within these
// bounds (the first word is the piece placement).
constexpr int SETBOARD_WORDS = 10;
constexpr int SETBOARD_FIRST_WORD_MAX = 1023;
constexpr int SETBOARD_WORD_MAX = 31;
constexpr int SETBOARD_TEXT_MAX = 1023;

// Appends `word`, the position's word number `n` (from 0), and one blank to
// the `length` characters of `fen` and adds them to `length`; false, nothing
// appended, when the word or the text would pass its bound.
bool append_fen_word(char* fen, int& length, int n, const char* word);

}  // namespace tarvik
