// The helper threads of a search: with Threads above 1, each helper searches
// the main thread's root at its own depths, over the shared hash tables, and
// reports nothing; the main thread alone keeps the clock and chooses the move.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace tarvik {

// Search threads at most, the main one counted.
constexpr int MOST_THREADS = 256;

// Gives the search `threads` threads in all (the caller's own is one):
// starts the helpers it lacks, ends those beyond. Only while no search runs.
// Returns the threads it has: fewer where a helper could not be started or
// given its buffers.
int set_search_threads(int threads);

// The threads the searches have, the main one counted.
int search_threads();

// While one lives, in think's thread after start_clock: up to `threads` - 1
// helpers search the current position and root list until it ends; the
// clock's node limit and reported counts take in theirs.
struct HelperRun {
    explicit HelperRun(int threads);
    ~HelperRun();
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;
    int helpers;
};

// Whether this thread's iteration `iteration` is one it leaves to others:
// never in the main thread.
bool skip_iteration(int iteration);

}  // namespace tarvik
