// The main loop: every pass rebuilds the game from the start position and the
// journal, then lets the engine move or hands one input line to the commands.
#pragma once

#include <cstdio>
#include <cstring>

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int FEN_BUFFER_SIZE = 1024;
constexpr int JOURNAL_LINE_SIZE = 256;  // 255 characters and the terminating zero
constexpr int WORD_SIZE = 256;
constexpr const char* JOURNAL_FILE = "game.txt";
constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int MAX_TAKE_BACK = 2;  // journal lines one command removes ("remove")

// ---- globals ------------------------------------------------------------

extern char fen_buffer[FEN_BUFFER_SIZE];  // the position every pass starts from
extern int engine_side;                   // WHITE or BLACK
extern int force_mode;                    // 1: the engine does not move
extern int analyze_mode;                  // 1 until go: decides how a finished game is announced
extern int sides_fixed;                   // 1: setboard keeps the journal and the engine's side

// ---- functions ----------------------------------------------------------

// Blanks of every kind separate the words of a command line.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A word read from input equals `command` exactly.
inline bool is(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

// Copies the first blank-delimited word of `text` into `word` (room for
// WORD_SIZE characters, a longer word is cut) and returns the text after it,
// or nullptr when `text` holds no word.
const char* first_word(const char* text, char* word);

// ---- the journal ----------------------------------------------------------
//
// Every opening of game.txt makes sure it has a regular file and, once start-up
// has locked the journal, the very file the lock is held on (same device and
// inode). Anything else (a link to a device, a FIFO, a replaced file) counts as
// a journal that cannot be opened and ends the program with the caller's
// `open_line`. No opening blocks.

// Start-up: takes an exclusive lock on game.txt (fatal 917 when another engine
// holds it) and remembers which file it is. A journal that is no regular file,
// or cannot be opened at all, is left to the emptying step, which reports it.
void lock_journal();

// Opens the journal for reading.
std::FILE* open_journal_for_reading(unsigned long open_line);

// Appends one formatted line to the journal, opening and closing it around
// the write; fatal `open_line` / `close_line` when that fails.
void journal_append(unsigned long open_line, unsigned long close_line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Empties the journal; fatal `open_line` / `close_line` on failure.
void empty_journal(unsigned long open_line, unsigned long close_line);

// Takes back the last `moves` (at most MAX_TAKE_BACK) moves of the journal,
// fewer when it holds fewer: the lines the replay reads as moves, with
// anything after them. The file is shortened in place at the start of the
// first line removed, so what is on disk is always a complete game. Fatal
// `open_line`, `truncate_line` or `close_line` when that fails.
void remove_journal_moves(int moves, unsigned long open_line, unsigned long truncate_line,
                          unsigned long close_line);

// Runs passes with the engine playing `side` until standard input ends.
void game_loop(int side);

}  // namespace tarvik
