// Pawn structure of one side: square bonus, doubled, passed, isolated and
// backward pawns, and the weak-pawn flags that the enemy's piece terms read.
#pragma once

namespace tarvik {

// Scores the pawns of `side` (positive is good for it) and writes
// weak_pawn_flag at each of them and weak_pawn_bits of the side. Needs
// pawn_files of both sides built.
int eval_pawn_structure(int side);

// Both structures, `side`'s minus the other's, with weak_pawn_bits of both
// sides; from a cache by pawn placement, else scored (side first) and kept.
// On a hit weak_pawn_flag is not written.
int pawn_structure_balance(int side);

}  // namespace tarvik
