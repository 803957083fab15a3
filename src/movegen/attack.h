// The engine's one attack test, walked straight on the mailbox.
#pragma once

#include "position/board.h"

namespace tarvik {

// 1 when a piece of side `by` attacks `square`, else 0. What stands on the
// square itself is not looked at.
inline int square_attacked(Square square, int by) {
    const int(&dirs)[6][9] = DIRECTIONS[by];
    const PieceRecord* r = board[square - dirs[PAWN][1]];
    if (r->color == by && r->kind == PAWN) return 1;
    r = board[square - dirs[PAWN][2]];
    if (r->color == by && r->kind == PAWN) return 1;
    for (const int* d = dirs[KNIGHT]; *d; d++) {
        r = board[square - *d];
        if (r->color == by && r->kind == KNIGHT) return 1;
    }
    for (const int* d = dirs[BISHOP]; *d; d++) {
        Square t = square - *d;
        r = board[t];
        if (r->color == by && r->kind == KING) return 1;
        while (r == &EMPTY_SQUARE) r = board[t -= *d];
        if (r->color == by && (r->kind == BISHOP || r->kind == QUEEN)) return 1;
    }
    for (const int* d = dirs[ROOK]; *d; d++) {
        Square t = square - *d;
        r = board[t];
        if (r->color == by && r->kind == KING) return 1;
        while (r == &EMPTY_SQUARE) r = board[t -= *d];
        if (r->color == by && (r->kind == ROOK || r->kind == QUEEN)) return 1;
    }
    return 0;
}

// The side to move's king is attacked by the other side.
inline int in_check() { return square_attacked(king_of(side_to_move)->square, other_side); }

// After make_move: the side that just moved left its king attacked.
inline int mover_in_check() { return square_attacked(king_of(other_side)->square, side_to_move); }

}  // namespace tarvik
