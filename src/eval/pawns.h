// Pawn structure of one side: square bonus, doubled, passed, isolated and
// backward pawns, and the weak-pawn flags that the enemy's piece terms read.
#pragma once

namespace tarvik {

// Scores the pawns of `side` (positive is good for it) and writes
// weak_pawn_flag at each of them. Needs pawn_files of both sides built.
int eval_pawn_structure(int side, int other);

}  // namespace tarvik
