#include "movegen/perft.h"

#include "movegen/attack.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "position/bitboards.h"
#include "position/make_move.h"

namespace tarvik {

namespace {

// Whether a move other than castling and en passant leaves the mover's king
// attacked. The attack test reads only the occupancy sets, so the move is
// made, tested and taken back there: the mover (its kind does not matter to
// the test) and a captured man; the board and the keys are not touched.
inline bool leaves_king_attacked(MoveWord m, int side, int other, Square king_square) {
    const Square from = move_from(m);
    const Square to = move_to(m);
    const uint64_t path = square_bit(from) | square_bit(to);
    const int kind = board[from]->kind;
    const PieceRecord* victim = board[to];
    const bool capture = (m & (MOVE_CAPTURE | MOVE_PROMO_CAPTURE)) != 0;
    toggle_bits(side, kind, path);
    if (capture) toggle_bits(other, victim->kind, square_bit(to));
    const int attacked = square_attacked(from == king_square ? to : king_square, other);
    if (capture) toggle_bits(other, victim->kind, square_bit(to));
    toggle_bits(side, kind, path);
    return attacked;
}

// The legal moves of the current position, counted without recursing: a
// move that cannot expose the king is legal as generated; castling and en
// passant are made, tested and unmade; the other moves are tested on the
// occupancy sets.
uint64_t count_legal_moves(const MoveWord* base, const MoveWord* end) {
    const int side = side_to_move;
    const int other = other_side;
    const int checked = in_check();
    const Square king_square = king_of(side)->square;
    uint64_t legal = 0;
    for (const MoveWord* m = base; m < end; m++) {
        if (!checked && !may_expose_king(*m, king_square)) {
            legal++;
        } else if (*m & (MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG | MOVE_EN_PASSANT)) {
            make_move(*m);
            legal += !mover_in_check();
            unmake_move();
        } else {
            legal += !leaves_king_attacked(*m, side, other, king_square);
        }
    }
    return legal;
}

}  // namespace

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    MoveWord* const end = move_stack_top;
    uint64_t leaves = 0;
    if (depth == 1) {
        leaves = count_legal_moves(base, end);
    } else {
        for (MoveWord* m = base; m < end; m++) {
            make_move(*m);
            if (!mover_in_check()) leaves += perft(depth - 1);
            unmake_move();
        }
    }
    move_stack_top = base;
    return leaves;
}

}  // namespace tarvik
