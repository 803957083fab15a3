// The mate solver: the shortest forced mate for the side to move.
#pragma once

#include "position/board.h"
#include "search/limits.h"

namespace tarvik {

constexpr int MATE_DEPTH_LIMIT = 2 * MATE_MOVES - 1;
// Root window: only a result above MATE_THRESHOLD, a forced mate, gets out.
constexpr int MATE_ALPHA = 25999;
constexpr int MATE_BETA = 26000;
// What the solver found: a mate, none within its depths, or no answer
// before the time ran out.
enum class MateStatus { FOUND, NONE, TIMED_OUT };

// The solver's answer; with a mate found, the first root entry that forces
// the shortest one and its score (its line in pv_buffer).
struct MateResult {
    MateStatus status = MateStatus::NONE;
    int entry = 0;
    int score = 0;
};

// `ply` at the solver's root; mates at the horizon score less the further
// from it they fall.
extern int root_ply;

// Deepens over the odd depths up to a mate in `limits.mate_moves` over the
// root list (not empty) within the time of `limits`; tells `reporter` of each
// depth without a mate and of the mate found. Leaves the position, root_best
// and the root scores as they were.
MateResult mate_driver(const SearchLimits& limits, const SearchReporter& reporter);

// A node of the mate search, in the negated window convention of search:
// no evaluation, no null move, no capture search, no check extension; the
// horizon scores 0 unless its side to move is mated, and at depth 1 only
// checks are searched. SCORE_TIMEOUT comes back unchanged.
int mate_search(int alpha, int beta, int depth, MoveWord* pv);

}  // namespace tarvik
