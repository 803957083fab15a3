// The journal game.txt, shared by both protocols: every move of the game as
// the driver has recorded it.
#pragma once

#include <climits>
#include <cstdio>

namespace tarvik {

constexpr const char* JOURNAL_FILE = "game.txt";
constexpr int JOURNAL_LINE_SIZE = 256;  // 255 characters and the terminating zero
constexpr int MAX_TAKE_BACK = 2;        // journal lines one command removes ("remove")

// Every opening of game.txt makes sure it has a regular file and, once start-up
// has locked the journal, the very file the lock is held on (same device and
// inode). Anything else (a link to a device, a FIFO, a replaced file) counts as
// a journal that cannot be opened and ends the program with the caller's
// `open_line`. No opening blocks.

// The journal's file: game.txt in the working directory, or the one that
// place_journal took in the state directory.
extern char journal_path[PATH_MAX];

// Test hook: an append writes at most this many bytes and then fails as on a
// full disk (-1: no limit).
extern long journal_write_limit;

// Start-up, after the banner: takes an exclusive lock on game.txt in the
// working directory (held for the life of the process) and remembers which
// file it is. When the directory does not let game.txt be written, or
// another engine holds it, the journal is the first free game-N.txt (locked
// too) in $XDG_STATE_HOME/tarvik, else ~/.local/state/tarvik, and a line
// says so. Where neither works, lock_journal names both.
void place_journal();

// Start-up, before the journal is emptied: when place_journal found no
// journal, says so; where another engine holds game.txt that ends the
// program (fatal 917), otherwise the emptying step ends it with its line.
void lock_journal();

// Opens the journal for reading.
std::FILE* open_journal_for_reading(unsigned long open_line);

// Appends one formatted line to the journal, opening and closing it around
// the write, on a line of its own; fatal `open_line` / `close_line` when that
// fails, with the journal as it was before.
void journal_append(unsigned long open_line, unsigned long close_line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// True when the journal holds exactly what this engine has appended to it
// since it last emptied it, less what its take-backs cut off (false when it
// cannot be read): a front end that keeps the game itself checks it before
// appending.
bool journal_unchanged();

// Empties the journal; fatal `open_line` / `close_line` on failure.
void empty_journal(unsigned long open_line, unsigned long close_line);

// Takes back the last `moves` (at most MAX_TAKE_BACK) moves of the journal,
// fewer when it holds fewer: the lines the replay reads as moves, with
// anything after them. The file is shortened in place at the start of the
// first line removed, so what is on disk is always a complete game. Fatal
// `open_line`, `truncate_line` or `close_line` when that fails.
void remove_journal_moves(int moves, unsigned long open_line, unsigned long truncate_line,
                          unsigned long close_line);

}  // namespace tarvik
