// Piece terms of one side: knights, bishops, rooks, queens, the king's
// surroundings and shelter, and the balance of material kinds.
#pragma once

namespace tarvik {

// Scores the pieces of `side` (positive is good for it). `flag` is 0 when
// `side` is to move and 1 otherwise: it says which sign of attack_balance
// belongs to `side`. Needs count_attacks (the sign sets and slider_seen),
// pawn_files and both sides' weak_pawn_bits of the current position.
int eval_pieces(int side, int other, int flag);

// The material-balance part of eval_pieces: bonuses read from piece_count.
int eval_material_balance(int side, int other);

}  // namespace tarvik
