#include "movegen/movegen.h"

#include <initializer_list>

#include "movegen/attack.h"
#include "position/make_move.h"

namespace tarvik {

MoveWord* move_stack;
MoveWord* move_stack_top;
MoveWord* move_stack_end;
MoveWord* quiet_buffer;
MoveWord* quiet_top;

RootMove* root_list;
int root_count;
int root_best;

namespace {

inline void push_promotions(MoveWord*& out, Square from, Square to, MoveWord kind) {
    *out++ = make_move_word(from, to, kind | PROMO_QUEEN);
    *out++ = make_move_word(from, to, kind | PROMO_ROOK);
    *out++ = make_move_word(from, to, kind | PROMO_BISHOP);
    *out++ = make_move_word(from, to, kind | PROMO_KNIGHT);
}

inline void pawn_capture(int side, int opp, Square from, Square t) {
    if (board[t]->color != opp) return;
    if (rank_of[t] == PROMOTION_RANK[side]) {
        push_promotions(move_stack_top, from, t, MOVE_PROMO_CAPTURE);
    } else {
        *move_stack_top++ = make_move_word(from, t, MOVE_CAPTURE);
    }
}

// Castling needs the side's own unmoved king and rook on their home squares.
inline bool castle_piece_ready(Square s, int side, int kind) {
    const PieceRecord* r = board[s];
    return r->moved == 0 && r->color == side && r->kind == kind;
}

}  // namespace

void gen_piece_moves(int side, int opp, PieceRecord* piece) {
    const Square from = piece->square;
    const int* dirs = piece->directions;
    if (piece->kind == PAWN) {
        pawn_capture(side, opp, from, from + dirs[1]);
        pawn_capture(side, opp, from, from + dirs[2]);
        Square t = from + dirs[0];
        if (board[t] != &EMPTY_SQUARE) return;
        if (rank_of[t] == PROMOTION_RANK[side]) {
            push_promotions(quiet_top, from, t, MOVE_PROMOTION);
        } else {
            *quiet_top++ = make_move_word(from, t, MOVE_QUIET);
        }
        if (piece->moved == 0) {
            Square t2 = t + dirs[0];
            if (board[t2] == &EMPTY_SQUARE) *quiet_top++ = make_move_word(from, t2, MOVE_DOUBLE_STEP);
        }
        return;
    }
    if (piece->slider) {
        for (const int* d = dirs; *d; d++) {
            Square t = from + *d;
            while (board[t] == &EMPTY_SQUARE) {
                *quiet_top++ = make_move_word(from, t, MOVE_QUIET);
                t += *d;
            }
            if (board[t]->color == opp) *move_stack_top++ = make_move_word(from, t, MOVE_CAPTURE);
        }
    } else {
        for (const int* d = dirs; *d; d++) {
            Square t = from + *d;
            const PieceRecord* r = board[t];
            if (r == &EMPTY_SQUARE) {
                *quiet_top++ = make_move_word(from, t, MOVE_QUIET);
            } else if (r->color == opp) {
                *move_stack_top++ = make_move_word(from, t, MOVE_CAPTURE);
            }
        }
    }
}

void gen_special_moves(int side, int opp) {
    if (ep_square != -1) {
        const Square target = ep_square + DIRECTIONS[side][PAWN][0];
        for (Square s : {ep_square - 1, ep_square + 1}) {
            const PieceRecord* r = board[s];
            if (r->color == side && r->kind == PAWN)
                *move_stack_top++ = make_move_word(s, target, MOVE_EN_PASSANT);
        }
    }
    const Square king_sq = side == WHITE ? SQ_E1 : SQ_E8;
    if (!castle_piece_ready(king_sq, side, KING)) return;
    const Square r1 = king_sq + 1, r2 = king_sq + 2, r3 = king_sq + 3;
    if (castle_piece_ready(r3, side, ROOK) && board[r1] == &EMPTY_SQUARE &&
        board[r2] == &EMPTY_SQUARE && !square_attacked(king_sq, opp) &&
        !square_attacked(r1, opp) && !square_attacked(r2, opp)) {
        *move_stack_top++ = MOVE_CASTLE_SHORT;
    }
    const Square l1 = king_sq - 1, l2 = king_sq - 2, l3 = king_sq - 3, l4 = king_sq - 4;
    if (castle_piece_ready(l4, side, ROOK) && board[l1] == &EMPTY_SQUARE &&
        board[l2] == &EMPTY_SQUARE && board[l3] == &EMPTY_SQUARE &&
        !square_attacked(king_sq, opp) && !square_attacked(l1, opp) &&
        !square_attacked(l2, opp)) {
        *move_stack_top++ = MOVE_CASTLE_LONG;
    }
}

void gen_root_moves() {
    root_count = 0;
    move_stack_top = move_stack;
    gen_all_moves(side_to_move, other_side);
    for (MoveWord* m = move_stack; m < move_stack_top; m++) {
        make_move(*m);
        int attacked = mover_in_check();
        unmake_move();
        if (attacked) continue;
        if (root_count == ROOT_LIST_SIZE) fatal_check(4487);
        root_list[root_count].move = *m;
        root_count++;
    }
    for (int i = 0; i < root_count; i++) root_list[i].score = 0;
    root_best = 0;
}

}  // namespace tarvik
