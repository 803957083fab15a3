// UCI's input: whole lines up to a size of their own (driver/input.h), the
// lines that arrive during a search, and the words of the command being
// answered.
#pragma once

#include <cstdint>

#include "driver/input.h"
#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

constexpr int MAX_TOKENS = UCI_LINE_SIZE / 2;  // one-letter words between single blanks
// Text of the lines that arrive during a search and wait for its end: far
// more than any GUI sends; a line that no longer fits is dropped with a
// notice, and so is every later one until the waiting lines are answered.
constexpr int UCI_WAITING_SIZE = 4 * 1024 * 1024;

// The words of the command being answered, split in place.
extern char* tokens[MAX_TOKENS];
extern int token_count;

// Forgets the waiting lines (what was read of the next one is the reader's).
void reset_uci_input();

// A line kept during the last search first, then standard input; without
// its newline, and with the time it came in input.read_at. A line longer than the buffer comes back
// cut, with `overlong` set (the rest of it is read and dropped). Once the kept lines are answered,
// take_dropped_position tells of a position dropped among them. False at the end of input.
bool next_line(char* line, bool& overlong);

// True once after next_line has given the last line before a position that
// was dropped for want of room: the position is then one that could not be
// taken.
bool take_dropped_position();

// Reads what arrives while a search runs, waiting for a line when `block`
// (the search is over, but go infinite or go ponder may not answer yet);
// otherwise it takes only what has arrived, and a line not yet whole waits
// for its rest in a later poll:
// isready is answered at once, and every other line but stop, quit and
// ponderhit waits for the search's end, however many. Returns at stop, quit
// (the end of input too) and ponderhit, each as its event; without `block`,
// SearchEvent::NONE once nothing more has arrived.
SearchEvent read_during_search(bool block);

// Splits `line` in place into tokens.
void split_words(char* line);

}  // namespace tarvik
