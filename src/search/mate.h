// The mate solver: the shortest forced mate for the side to move.
#pragma once

#include "position/board.h"

namespace tarvik {

constexpr int MATE_DEPTH_LIMIT = 63;
// Root window: only a result above MATE_THRESHOLD, a forced mate, gets out.
constexpr int MATE_ALPHA = 25999;
constexpr int MATE_BETA = 26000;

// `ply` at the solver's root; mates at the horizon score less the further
// from it they fall.
extern int root_ply;

// Deepens over the odd depths 1..63 over the root list (not empty); prints a
// progress pair per depth and, on success, the mating line with its score.
// Returns 1 when a mate was reported, 0 when none was found or time ran out.
// Leaves the position, root_best and the root scores as they were.
int mate_driver();

// A node of the mate search, in the negated window convention of search:
// no evaluation, no null move, no capture search, no check extension; the
// horizon scores 0 unless its side to move is mated, and at depth 1 only
// checks are searched. SCORE_TIMEOUT comes back unchanged.
int mate_search(int alpha, int beta, int depth, MoveWord* pv);

}  // namespace tarvik
