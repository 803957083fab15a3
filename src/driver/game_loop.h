// The main loop: every pass rebuilds the game from the start position and the
// journal, then lets the engine move or hands one input line to the commands.
#pragma once

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int FEN_BUFFER_SIZE = 1024;
constexpr int JOURNAL_LINE_SIZE = 256;  // 255 characters and the terminating zero
constexpr int WORD_SIZE = 256;
constexpr const char* JOURNAL_FILE = "game.txt";
constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---- globals ------------------------------------------------------------

extern char fen_buffer[FEN_BUFFER_SIZE];  // the position every pass starts from
extern int engine_side;                   // WHITE or BLACK
extern int force_mode;                    // 1: the engine does not move
extern int analyze_mode;                  // 1 until go: decides how a finished game is announced
extern int sides_fixed;                   // 1: setboard keeps the journal and the engine's side

// ---- functions ----------------------------------------------------------

// Copies the first blank-delimited word of `text` into `word` (room for
// WORD_SIZE characters, a longer word is cut) and returns the text after it,
// or nullptr when `text` holds no word.
const char* first_word(const char* text, char* word);

// Appends one formatted line to the journal, opening and closing it around
// the write; fatal `open_line` / `close_line` when that fails.
void journal_append(unsigned long open_line, unsigned long close_line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Runs passes with the engine playing `side` until standard input ends.
void game_loop(int side);

}  // namespace tarvik
