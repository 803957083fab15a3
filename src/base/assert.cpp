/*
 * Ends a failed check with abort, which raises SIGABRT and skips exit handlers.
 */
#include "base/assert.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik {

void assert_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace tarvik
