// Standard input, a line at a time, with one line kept back for the game loop.
#pragma once

#include <cstdint>

namespace tarvik {

constexpr int INPUT_LINE_SIZE = 256;  // 255 characters and the terminating zero

// The end of standard input has been seen, by this reader or by UCI's.
extern bool input_ended;

// Reads the next input line (a kept line first) into `line`, which has room
// for INPUT_LINE_SIZE characters; a longer line comes as several. Returns
// false at the end of input.
bool read_input_line(char* line);

// When the line that read_input_line gave last came (wall_now, search/clock.h).
extern int64_t line_read_at;

// The analysis search's input poll: a line waiting on standard input other
// than "." is kept for the next read_input_line and ends the search; "."
// lines are dropped. The end of input also ends the search.
bool analysis_input_waiting();

// Forgets a kept line and a seen end of input (tests and fuzzers that feed
// standard input again).
void reset_input();

}  // namespace tarvik
