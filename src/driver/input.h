// Standard input, a line at a time, for both protocols: one reader keeps what
// has arrived and the line being put together from it, so that a poll during
// a search takes only what is there and a line whose rest is on its way waits
// in the reader for it.
#pragma once

#include <cstdint>

namespace tarvik {

constexpr int INPUT_LINE_SIZE = 256;  // xboard: 255 characters and the terminating zero
// A UCI position line carries the whole game; a longer line is ignored.
constexpr int UCI_LINE_SIZE = 131072;

// How long a line may be. xboard's lines are cut as fgets cuts them: at most
// size - 1 characters, the newline counted, and the rest comes as further
// lines. UCI's lines are whole: the characters beyond size - 1 are dropped.
struct LineLimit {
    int size;
    bool rest_is_next_line;
};
constexpr LineLimit XBOARD_LINES = {INPUT_LINE_SIZE, true};
constexpr LineLimit UCI_LINES = {UCI_LINE_SIZE, false};

constexpr int INPUT_READ_SIZE = 4096;

struct LineReader {
    // What has arrived and is not yet in a line.
    char arrived[INPUT_READ_SIZE];
    int arrived_next = 0;
    int arrived_end = 0;
    // The line being put together, without its newline; once `whole`, the
    // line that the next take_line gives.
    char line[UCI_LINE_SIZE];
    int length = 0;
    bool whole = false;
    bool cut = false;    // the line was longer than its limit
    bool ended = false;  // the end of standard input has been seen
    // When the line given last came (wall_now, search/clock.h): a search's
    // time counts from there.
    int64_t read_at = 0;
};

extern LineReader input;

enum class LineRead { LINE, NOT_YET, END };

// Puts the next line together within `limit` from what has arrived. With
// `wait` it reads until the line is whole; without, it reads at most once in
// all the calls that share `read` (set once it has) and only what has
// arrived, and gives NOT_YET while the line is not whole. At the end of input
// a last line without its newline is whole. A whole line stays in the reader
// (input.line, input.cut) until take_line, however often this is called.
LineRead gather_line(LineLimit limit, bool wait, bool& read);

// Ends the whole line: the next gather_line begins another. Its text stays in
// input.line until then.
void take_line();

// Begins the line being put together with `text`: the part of a line that
// the choice of protocol has read.
void resume_line(const char* text);

// Reads the next line within `limit` (one that a poll kept first) into
// `line`, which has room for limit.size characters, without its newline;
// `cut` says that it was longer. False at the end of input.
bool read_line(LineLimit limit, char* line, bool& cut);

// The analysis search's input poll: a line waiting on standard input other
// than "." is kept for the next read_line and ends the search; "."
// lines are dropped. The end of input also ends the search.
bool analysis_input_waiting();

// Forgets what was read and a seen end of input (tests and fuzzers that feed
// standard input again).
void reset_input();

}  // namespace tarvik
