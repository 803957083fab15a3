// The search's score scale, in evaluation units (a pawn is 300), every score
// in the view of one side.
#pragma once

namespace tarvik {

// The score of a mate (the mate solver takes off the plies from its root).
constexpr int SCORE_MATE = 28000;
// Beyond every score: the open window's bounds; -SCORE_INF starts a node's best.
constexpr int SCORE_INF = 30000;
// Not a score: a search that ran out of time returns it up the line.
constexpr int SCORE_TIMEOUT = 32000;
// A score above it, or below its negation, is a forced mate.
constexpr int MATE_THRESHOLD = 26000;

}  // namespace tarvik
