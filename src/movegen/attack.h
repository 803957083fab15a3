// The engine's one attack test, walked straight on the mailbox.
#pragma once

#include <cstdint>
#include <utility>

#include "position/board.h"

namespace tarvik {

namespace attack_detail {

// The walks index the board from the square's own slot, so that every step is
// a constant offset of one pointer.
using Slot = PieceRecord* const*;

template <int BY, int KIND, int... I>
inline bool leaper_attacks(Slot at, std::integer_sequence<int, I...>) {
    return (is_piece_of<BY, KIND>(at[-DIRECTIONS[BY][KIND][I]]) || ...);
}

// A king of BY on the first square of the ray, else the first piece along it
// is a SLIDER or a queen of BY. Rook, queen and king lists are neighbours, and
// so are the queen and king lists.
template <int BY, int SLIDER, int STEP>
inline bool ray_attacks(Slot at) {
    Slot t = at - STEP;
    const PieceRecord* r = *t;
    if (r != &EMPTY_SQUARE) {
        if (SLIDER == ROOK) return is_piece_of<BY, ROOK, KING>(r);
        return is_piece_of<BY, BISHOP>(r) || is_piece_of<BY, QUEEN, KING>(r);
    }
    do r = *(t -= STEP);
    while (r == &EMPTY_SQUARE);
    if (SLIDER == ROOK) return is_piece_of<BY, ROOK, QUEEN>(r);
    return is_piece_of<BY, BISHOP>(r) || is_piece_of<BY, QUEEN>(r);
}

template <int BY, int SLIDER, int... I>
inline bool rays_attack(Slot at, std::integer_sequence<int, I...>) {
    return (ray_attacks<BY, SLIDER, DIRECTIONS[BY][SLIDER][I]>(at) || ...);
}

// Pawns, knights, diagonals, then lines, each in its list order.
template <int BY>
inline int attacked_by(Square square) {
    const Slot at = &board[square];
    return leaper_attacks<BY, PAWN>(at, std::integer_sequence<int, 1, 2>()) ||
           leaper_attacks<BY, KNIGHT>(at, std::make_integer_sequence<int, 8>()) ||
           rays_attack<BY, BISHOP>(at, std::make_integer_sequence<int, 4>()) ||
           rays_attack<BY, ROOK>(at, std::make_integer_sequence<int, 4>());
}

}  // namespace attack_detail

// 1 when a piece of side `by` attacks `square`, else 0. What stands on the
// square itself is not looked at.
inline int square_attacked(Square square, int by) {
    return by == WHITE ? attack_detail::attacked_by<WHITE>(square)
                       : attack_detail::attacked_by<BLACK>(square);
}

// The side to move's king is attacked by the other side.
inline int in_check() {
    return square_attacked(king_of(side_to_move)->square, other_side);
}

// After make_move: the side that just moved left its king attacked.
inline int mover_in_check() {
    return square_attacked(king_of(other_side)->square, side_to_move);
}

}  // namespace tarvik
