// The mate solver: the shortest forced mate for the side to move.
#pragma once

#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

constexpr int MATE_DEPTH_LIMIT = 63;
// Root window: only a result above MATE_THRESHOLD, a forced mate, gets out.
constexpr int MATE_ALPHA = 25999;
constexpr int MATE_BETA = 26000;
// Results of mate_solver_depth besides a root entry's index.
constexpr int MATE_NOT_FOUND = -1;
constexpr int MATE_TIMED_OUT = -2;

// `ply` at the solver's root; mates at the horizon score less the further
// from it they fall.
extern int root_ply;

// Deepens over the odd depths 1..63 over the root list (not empty) within
// the time of `limits`; tells `reporter` of each depth without a mate and of
// the mate found. Returns 1 when a mate was reported, 0 when none was found
// or time ran out. Leaves the position, root_best and the root scores as
// they were.
int mate_driver(const SearchLimits& limits, const SearchReporter& reporter);

// The steps of mate_driver for callers with their own output: the solver's
// clock and root ply, then one odd depth `d` over the root list. A depth
// returns the index of the first root entry that forces mate (its score in
// `score`, its line in pv_buffer), MATE_NOT_FOUND or MATE_TIMED_OUT.
void mate_solver_start(const SearchLimits& limits, const SearchReporter& reporter);
int mate_solver_depth(int d, int& score);

// A node of the mate search, in the negated window convention of search:
// no evaluation, no null move, no capture search, no check extension; the
// horizon scores 0 unless its side to move is mated, and at depth 1 only
// checks are searched. SCORE_TIMEOUT comes back unchanged.
int mate_search(int alpha, int beta, int depth, MoveWord* pv);

}  // namespace tarvik
