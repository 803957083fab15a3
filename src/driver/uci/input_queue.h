// UCI's input: whole lines up to a size of their own, the lines that arrive
// during a search, and the words of the command being answered.
#pragma once

namespace tarvik {

// A position line carries the whole game; a longer line is ignored.
constexpr int UCI_LINE_SIZE = 65536;
// Lines that arrive during a search and wait for its end; one more ends it.
constexpr int UCI_QUEUE_LINES = 16;
constexpr int MAX_TOKENS = UCI_LINE_SIZE / 2;  // one-letter words between single blanks

// What ended the search besides its own limits.
enum class StopRequest { NONE, STOP, QUIT };
extern StopRequest stop_request;

// The words of the command being answered, split in place.
extern char* tokens[MAX_TOKENS];
extern int token_count;

// Forgets the queue and a seen end of input.
void reset_uci_input();

// A line kept during the last search first, then standard input; without
// its newline. False at the end of input.
bool next_line(char* line);

// Reads what arrives while a search runs, waiting for a line when `block`
// (the answer to go infinite waits for stop): isready is answered at once,
// stop and quit (and the end of input) end the search, every other line waits
// for its end. A full queue ends the search too, so that no line is lost.
// True when the search must end.
bool read_during_search(bool block);

// read_during_search without waiting: the search's input poll.
bool poll_during_search();

// Splits `line` in place into tokens.
void split_words(char* line);

}  // namespace tarvik
