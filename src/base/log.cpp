/*
 * Writes flushed output and ends the program, by exit or, with fatal_throws set, by an exception
 * for the caller to catch.
 */
#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tarvik {

bool fatal_throws = false;

void log_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    // On a pipe stdout is fully buffered, so an unflushed line could leave its reader waiting.
    std::fflush(stdout);
}

void fatal_check(unsigned long line) {
    log_printf("??%s::%lu\n", "tarvik", line);
    if (fatal_throws) throw FatalExit{line};
    std::exit(1);
}

void end_program(int status) {
    if (fatal_throws) throw ProgramExit{status};
    std::exit(status);
}

}  // namespace tarvik
