// tarvik-tool: commands for tests, benchmarks and debugging, built on the engine library.
#pragma once

#include <string>

namespace tool {

using CommandFn = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    CommandFn run;
    const char* usage;
};

// Registers a command at static initialisation.
struct Register {
    Register(const char* name, CommandFn run, const char* usage);
};

// Joins argv[first..argc) with single blanks and a trailing blank, as
// setboard does; the initial position when no word is left.
std::string fen_from_args(int argc, char** argv, int first);

// Runs `answer` for the FEN of the arguments, or, with none, for every line
// of standard input (one answer line each).
int run_batch(int argc, char** argv, int first, void (*answer)());

// Reads a whole decimal word within [low, high] into `value`; false otherwise.
bool parse_int(const char* text, long low, long high, int& value);

// Prints the usage of `name` to standard error; returns 2.
int usage_error(const char* name);

constexpr int MAX_TOOL_DEPTH = 32;  // the deepest iteration the line buffers are sized for

constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

}  // namespace tool
