#include "movegen/movegen.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "movegen/attack.h"
#include "position/make_move.h"

namespace tarvik {

constinit thread_local MoveWord* quiet_buffer;
constinit thread_local MoveWord* quiet_top;

constinit thread_local RootMove* root_list;
constinit thread_local int root_count;
constinit thread_local int root_best;

namespace {

// Where one generation writes: captures onto the move stack, quiet moves into
// the quiet buffer. Where a square may or may not give a move (a leaper's
// step, a pawn's capture, the end of a ray) the move is written anyway and
// the pointer advanced only if it counts, which saves a hard-to-predict
// branch; the slot after the last move is scratch, and every caller keeps
// room for a whole node.
struct MoveOut {
    MoveWord* captures;
    MoveWord* quiets;
};

inline void push_promotions(MoveWord*& out, Square from, Square to, MoveWord kind) {
    *out++ = make_move_word(from, to, kind | PROMO_QUEEN);
    *out++ = make_move_word(from, to, kind | PROMO_ROOK);
    *out++ = make_move_word(from, to, kind | PROMO_BISHOP);
    *out++ = make_move_word(from, to, kind | PROMO_KNIGHT);
}

// The push and the two captures land on one rank, so the push square's rank
// tells whether they promote.
template <int SIDE>
inline void pawn_moves(MoveOut& out, const PieceRecord* pawn) {
    constexpr int OPP = 1 - SIDE;
    constexpr int PUSH = DIRECTIONS[SIDE][PAWN][0];
    constexpr int TOWARDS_A = DIRECTIONS[SIDE][PAWN][1];
    constexpr int TOWARDS_H = DIRECTIONS[SIDE][PAWN][2];
    const Square from = pawn->square;
    const Square t = from + PUSH;
    if (rank_of[t] == PROMOTION_RANK[SIDE]) {
        for (Square c : {from + TOWARDS_A, from + TOWARDS_H}) {
            if (is_side_piece<OPP>(board[c]))
                push_promotions(out.captures, from, c, MOVE_PROMO_CAPTURE);
        }
        if (board[t] != &EMPTY_SQUARE) return;
        push_promotions(out.quiets, from, t, MOVE_PROMOTION);
    } else {
        *out.captures = make_move_word(from, from + TOWARDS_A, MOVE_CAPTURE);
        out.captures += is_side_piece<OPP>(board[from + TOWARDS_A]);
        *out.captures = make_move_word(from, from + TOWARDS_H, MOVE_CAPTURE);
        out.captures += is_side_piece<OPP>(board[from + TOWARDS_H]);
        if (board[t] != &EMPTY_SQUARE) return;
        *out.quiets++ = make_move_word(from, t, MOVE_QUIET);
    }
    if (pawn->moved == 0 && board[t + PUSH] == &EMPTY_SQUARE)
        *out.quiets++ = make_move_word(from, t + PUSH, MOVE_DOUBLE_STEP);
}

template <int SIDE>
inline void leaper_step(MoveOut& out, Square from, Square t) {
    const PieceRecord* r = board[t];
    *out.quiets = make_move_word(from, t, MOVE_QUIET);
    out.quiets += r == &EMPTY_SQUARE;
    *out.captures = make_move_word(from, t, MOVE_CAPTURE);
    out.captures += is_side_piece<1 - SIDE>(r);
}

template <int SIDE, int KIND, int... I>
inline void leaper_moves(MoveOut& out, Square from, std::integer_sequence<int, I...>) {
    (leaper_step<SIDE>(out, from, from + DIRECTIONS[SIDE][KIND][I]), ...);
}

template <int SIDE, int STEP>
inline void slider_ray(MoveOut& out, Square from) {
    Square t = from + STEP;
    const PieceRecord* r;
    while ((r = board[t]) == &EMPTY_SQUARE) {
        *out.quiets++ = make_move_word(from, t, MOVE_QUIET);
        t += STEP;
    }
    *out.captures = make_move_word(from, t, MOVE_CAPTURE);
    out.captures += is_side_piece<1 - SIDE>(r);
}

template <int SIDE, int KIND, int... I>
inline void slider_moves(MoveOut& out, Square from, std::integer_sequence<int, I...>) {
    (slider_ray<SIDE, DIRECTIONS[SIDE][KIND][I]>(out, from), ...);
}

// The moves of one piece of SIDE and KIND, in its step list's order.
template <int SIDE, int KIND>
inline void piece_moves(MoveOut& out, const PieceRecord* piece) {
    if constexpr (KIND == PAWN) {
        pawn_moves<SIDE>(out, piece);
    } else if constexpr (KIND == KNIGHT || KIND == KING) {
        leaper_moves<SIDE, KIND>(out, piece->square, std::make_integer_sequence<int, 8>());
    } else {
        constexpr int STEPS = KIND == QUEEN ? 8 : 4;
        slider_moves<SIDE, KIND>(out, piece->square, std::make_integer_sequence<int, STEPS>());
    }
}

template <int SIDE, int KIND>
inline void list_moves(MoveOut& out) {
    for (const PieceRecord* r = piece_lists[SIDE][KIND]; r->kind != -1; r++) {
        if (r->square != -1) piece_moves<SIDE, KIND>(out, r);
    }
}

template <int SIDE>
void moves_of_piece(MoveOut& out, const PieceRecord* piece) {
    switch (piece->kind) {
        case PAWN:
            return piece_moves<SIDE, PAWN>(out, piece);
        case KNIGHT:
            return piece_moves<SIDE, KNIGHT>(out, piece);
        case BISHOP:
            return piece_moves<SIDE, BISHOP>(out, piece);
        case ROOK:
            return piece_moves<SIDE, ROOK>(out, piece);
        case QUEEN:
            return piece_moves<SIDE, QUEEN>(out, piece);
        default:
            return piece_moves<SIDE, KING>(out, piece);
    }
}

// Castling needs the side's own unmoved king and rook on their home squares.
inline bool castle_piece_ready(Square s, int side, int kind) {
    const PieceRecord* r = board[s];
    return r->moved == 0 && r->color == side && r->kind == kind;
}

}  // namespace

void gen_piece_moves(int side, PieceRecord* piece) {
    MoveOut out = {move_stack_top, quiet_top};
    if (side == WHITE) {
        moves_of_piece<WHITE>(out, piece);
    } else {
        moves_of_piece<BLACK>(out, piece);
    }
    move_stack_top = out.captures;
    quiet_top = out.quiets;
}

template <int SIDE>
void gen_side_moves() {
    MoveOut out = {move_stack_top, quiet_buffer};
    list_moves<SIDE, PAWN>(out);
    list_moves<SIDE, KNIGHT>(out);
    list_moves<SIDE, BISHOP>(out);
    list_moves<SIDE, ROOK>(out);
    list_moves<SIDE, QUEEN>(out);
    list_moves<SIDE, KING>(out);
    move_stack_top = out.captures;
    quiet_top = out.quiets;
    gen_special_moves(SIDE, 1 - SIDE);
    const size_t quiets = quiet_top - quiet_buffer;
    std::memcpy(move_stack_top, quiet_buffer, quiets * sizeof(MoveWord));
    move_stack_top += quiets;
}

template void gen_side_moves<WHITE>();
template void gen_side_moves<BLACK>();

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
        board[r2] == &EMPTY_SQUARE && !square_attacked(king_sq, opp) && !square_attacked(r1, opp) &&
        !square_attacked(r2, opp)) {
        *move_stack_top++ = MOVE_CASTLE_SHORT;
    }
    const Square l1 = king_sq - 1, l2 = king_sq - 2, l3 = king_sq - 3, l4 = king_sq - 4;
    if (castle_piece_ready(l4, side, ROOK) && board[l1] == &EMPTY_SQUARE &&
        board[l2] == &EMPTY_SQUARE && board[l3] == &EMPTY_SQUARE &&
        !square_attacked(king_sq, opp) && !square_attacked(l1, opp) && !square_attacked(l2, opp)) {
        *move_stack_top++ = MOVE_CASTLE_LONG;
    }
}

bool try_gen_root_moves() {
    root_count = 0;
    move_stack_top = move_stack;
    gen_all_moves(side_to_move);
    for (MoveWord* m = move_stack; m < move_stack_top; m++) {
        make_move(*m);
        int attacked = mover_in_check();
        unmake_move();
        if (attacked) continue;
        if (root_count == ROOT_LIST_SIZE) return false;
        root_list[root_count].move = *m;
        root_count++;
    }
    for (int i = 0; i < root_count; i++) root_list[i].score = 0;
    root_best = 0;
    return true;
}

void gen_root_moves() {
    if (!try_gen_root_moves()) fatal_check(4487);
}

}  // namespace tarvik
