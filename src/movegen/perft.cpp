#include "movegen/perft.h"

#include <bit>

#include "movegen/attack.h"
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

// The men of `side` that stand alone between its king and an enemy slider
// on a line with it: only they, the king and the special moves can leave the
// king attacked when it is not in check now.
inline uint64_t pinned_men(int side, int other, Square king_square) {
    const int k = index_of(king_square);
    const uint64_t* them = piece_bits[other];
    const uint64_t occupied = occupied_bits();
    uint64_t pinners = (ATTACK_TABLES.diagonal[k] & (them[BISHOP] | them[QUEEN])) |
                       (ATTACK_TABLES.orthogonal[k] & (them[ROOK] | them[QUEEN]));
    uint64_t alone = 0;
    for (; pinners; pinners &= pinners - 1) {
        const uint64_t between = ATTACK_TABLES.between[k][std::countr_zero(pinners)] & occupied;
        if ((between & (between - 1)) == 0) alone |= between;
    }
    return alone & side_bits[side];
}

// The squares of the side to move's men whose moves need a legality test:
// the king and the pinned men, or every square when in check.
inline uint64_t tested_men(int side, int other, Square king_square) {
    if (in_check()) return ~uint64_t(0);
    return pinned_men(side, other, king_square) | square_bit(king_square);
}

// Castling and en passant, which are always made and tested.
inline bool special_move(MoveWord m) {
    return (m & (MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG | MOVE_EN_PASSANT)) != 0;
}

// The legal moves of the current position, counted without recursing: a move
// of a man outside tested_men is legal as generated; castling and en passant
// are made, tested and unmade; the other moves are tested on the occupancy
// sets.
uint64_t count_legal_moves(const MoveWord* base, const MoveWord* end) {
    const int side = side_to_move;
    const int other = other_side;
    const Square king_square = king_of(side)->square;
    const uint64_t tested = tested_men(side, other, king_square);
    uint64_t legal = 0;
    for (const MoveWord* m = base; m < end; m++) {
        if (special_move(*m)) {
            make_move(*m);
            legal += !mover_in_check();
            unmake_move();
        } else if (!(square_bit(move_from(*m)) & tested)) {
            legal++;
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
