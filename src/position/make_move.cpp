#include "position/make_move.h"

#include "driver/log.h"
#include "position/keys.h"

namespace tarvik {

namespace {

inline void key_toggle(PositionKey& k, const PieceRecord* r, Square s) {
    k.word0 ^= r->keys[s].word0;
    k.word1 ^= r->keys[s].word1;
}

inline void take_victim(HistoryEntry* n, Square v, int side, int other, unsigned long king_line) {
    PieceRecord* victim = board[v];
    if (victim->color != other) log_printf("ep=%s %s\n", "??", SIDE_NAME[side]);
    if (victim->kind == KING) fatal_check(king_line);
    n->captured = victim;
    victim->square = -1;
    key_toggle(n->ps_key, victim, v);
    n->material[other] -= victim->value;
    piece_total[other]--;
    (*victim->count)--;
}

inline void move_piece(HistoryEntry* n, PieceRecord* mover, Square from, Square to) {
    key_toggle(n->ps_key, mover, from);
    key_toggle(n->ps_key, mover, to);
    mover->square = to;
    n->old_moved = mover->moved;
    n->old_has_captured = mover->has_captured;
    mover->moved = 1;
    board[from] = &EMPTY_SQUARE;
    board[to] = mover;
}

inline void lift_pawn(HistoryEntry* n, Square from, int side) {
    PieceRecord* pawn = board[from];
    n->promoted_pawn = pawn;
    board[from] = &EMPTY_SQUARE;
    pawn->square = -1;
    (*pawn->count)--;
    key_toggle(n->ps_key, pawn, from);
    n->material[side] -= pawn->value;
}

inline int promotion_kind(MoveWord flags) {
    if (flags & PROMO_QUEEN) return QUEEN;
    if (flags & PROMO_ROOK) return ROOK;
    if (flags & PROMO_BISHOP) return BISHOP;
    return KNIGHT;
}

inline void place_promoted(HistoryEntry* n, MoveWord flags, Square to, int side) {
    int kind = promotion_kind(flags);
    PieceRecord* r = piece_lists[side][kind];
    while (r->kind == kind) r++;
    r->kind = kind;
    r->square = to;
    (*r->count)++;
    board[to] = r;
    key_toggle(n->ps_key, r, to);
    n->material[side] += r->value;
}

// Home and target squares of castling, by side and by short (0) / long (1).
struct CastleSquares {
    Square king_from, king_to, rook_from, rook_to;
};
constexpr CastleSquares CASTLE_SQUARES[2][2] = {
    {{SQ_E1, SQ_G1, SQ_H1, SQ_F1}, {SQ_E1, SQ_C1, SQ_A1, SQ_D1}},
    {{SQ_E8, SQ_G8, SQ_H8, SQ_F8}, {SQ_E8, SQ_C8, SQ_A8, SQ_D8}},
};

}  // namespace

void make_move(MoveWord move) {
    HistoryEntry* p = history_top;
    HistoryEntry* n = p + 1;
    // A game and its search line never need the whole stack; nothing is
    // ever written past its end.
    if (n >= history_end) fatal_check(2390);
    ply++;
    p->saved_ep_square = ep_square;
    ep_square = -1;
    history_top = n;
    p->move_made = move;
    n->reversible = 0;
    n->ps_key = p->ps_key;
    n->material[WHITE] = p->material[WHITE];
    n->material[BLACK] = p->material[BLACK];

    const int side = side_to_move;
    const int other = other_side;
    const MoveWord f = move_flags(move);
    const Square from = move_from(move);
    const Square to = move_to(move);

    if (f != MOVE_NULL) {
        const bool castle = f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG;
        if (!castle) {
            if (file_of[from] == -1) fatal_check(2406);
            if (file_of[to] == -1) fatal_check(2407);
        }
        if (f == MOVE_EN_PASSANT) {
            Square v = to - DIRECTIONS[side][PAWN][0];
            take_victim(n, v, side, other, 2411);
            board[v] = &EMPTY_SQUARE;
            move_piece(n, board[from], from, to);
        } else if (f & MOVE_PROMO_CAPTURE) {
            take_victim(n, to, side, other, 2415);
            lift_pawn(n, from, side);
            place_promoted(n, f, to, side);
        } else if (castle) {
            const CastleSquares& c = CASTLE_SQUARES[side][f == MOVE_CASTLE_LONG];
            PieceRecord* king = board[c.king_from];
            board[c.king_from] = &EMPTY_SQUARE;
            board[c.king_to] = king;
            key_toggle(n->ps_key, king, c.king_from);
            key_toggle(n->ps_key, king, c.king_to);
            king->moved = 1;
            king->square = c.king_to;
            PieceRecord* rook = board[c.rook_from];
            board[c.rook_from] = &EMPTY_SQUARE;
            key_toggle(n->ps_key, rook, c.rook_from);
            key_toggle(n->ps_key, rook, c.rook_to);
            rook->square = c.rook_to;
            n->old_moved = rook->moved;
            n->old_has_captured = rook->has_captured;
            rook->moved = 1;
            board[c.rook_to] = rook;
        } else if (f & MOVE_PROMOTION) {
            lift_pawn(n, from, side);
            place_promoted(n, f, to, side);
        } else if (f == MOVE_CAPTURE) {
            take_victim(n, to, side, other, 2498);
            PieceRecord* mover = board[from];
            move_piece(n, mover, from, to);
            mover->has_captured = 1;
        } else {
            PieceRecord* mover = board[from];
            move_piece(n, mover, from, to);
            if (f == MOVE_DOUBLE_STEP) {
                ep_square = to;
            } else if (mover->kind != PAWN) {
                n->reversible = 1;
            }
        }
    }

    n->key = n->ps_key;
    hash_adjust(other, n->key);
    side_to_move = other;
    other_side = side;
}

void unmake_move() {
    const int side = other_side;
    const int other = side_to_move;
    side_to_move = side;
    other_side = other;
    HistoryEntry* n = history_top;
    HistoryEntry* p = n - 1;
    const MoveWord move = p->move_made;
    const MoveWord f = move_flags(move);
    const Square from = move_from(move);
    const Square to = move_to(move);

    if (f != MOVE_NULL) {
        const bool castle = f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG;
        if (!castle) {
            if (file_of[from] == -1) fatal_check(2595);
            if (file_of[to] == -1) fatal_check(2596);
        }
        if (f == MOVE_EN_PASSANT) {
            Square v = to - DIRECTIONS[side][PAWN][0];
            PieceRecord* victim = n->captured;
            board[v] = victim;
            victim->square = v;
            (*victim->count)++;
            PieceRecord* pawn = board[to];
            pawn->square = from;
            pawn->moved = n->old_moved;
            pawn->has_captured = n->old_has_captured;
            board[to] = &EMPTY_SQUARE;
            board[from] = pawn;
            piece_total[other]++;
        } else if (f & (MOVE_PROMO_CAPTURE | MOVE_PROMOTION)) {
            PieceRecord* promoted = board[to];
            promoted->square = -1;
            promoted->kind = -1;
            (*promoted->count)--;
            if (f & MOVE_PROMO_CAPTURE) {
                PieceRecord* victim = n->captured;
                board[to] = victim;
                victim->square = to;
                piece_total[other]++;
                (*victim->count)++;
            } else {
                board[to] = &EMPTY_SQUARE;
            }
            PieceRecord* pawn = n->promoted_pawn;
            board[from] = pawn;
            pawn->square = from;
            (*pawn->count)++;
        } else if (castle) {
            const CastleSquares& c = CASTLE_SQUARES[side][f == MOVE_CASTLE_LONG];
            PieceRecord* rook = board[c.rook_to];
            board[c.rook_from] = rook;
            rook->square = c.rook_from;
            rook->moved = n->old_moved;
            rook->has_captured = n->old_has_captured;
            PieceRecord* king = board[c.king_to];
            board[c.king_from] = king;
            king->square = c.king_from;
            king->moved = n->old_moved;
            king->has_captured = n->old_has_captured;
            board[c.rook_to] = &EMPTY_SQUARE;
            board[c.king_to] = &EMPTY_SQUARE;
        } else {
            PieceRecord* mover = board[to];
            mover->moved = n->old_moved;
            mover->square = from;
            mover->has_captured = n->old_has_captured;
            board[to] = &EMPTY_SQUARE;
            board[from] = mover;
            if (f == MOVE_CAPTURE) {
                PieceRecord* victim = n->captured;
                board[to] = victim;
                victim->square = to;
                piece_total[other]++;
                (*victim->count)++;
            }
        }
    }

    ply--;
    history_top = p;
    if (ply < 0) fatal_check(2654);
    ep_square = p->saved_ep_square;
}

}  // namespace tarvik
