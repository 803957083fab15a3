// Output and fatal errors, shared by every subsystem.
#pragma once

namespace tarvik {

// printf to standard output, flushed at once: every line of protocol text
// goes through it.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "??tarvik::LINE" and ends the program with status 1. The line number
// names the failing site. Builds for fuzzing throw FatalExit instead.
[[noreturn]] void fatal_check(unsigned long line);

struct FatalExit {
    unsigned long line;
};

// When set, fatal_check throws FatalExit instead of exiting (fuzzers, tests).
extern bool fatal_throws;

// Ends the program with `status` (quit and exit); with fatal_throws set it
// throws ProgramExit instead, so that a fuzzer can run the next input.
[[noreturn]] void end_program(int status);

struct ProgramExit {
    int status;
};

}  // namespace tarvik
