#include "position/make_move.h"

#include "base/assert.h"
#include "base/log.h"
#include "position/bitboards.h"
#include "position/keys.h"

namespace tarvik {

namespace {

// The new entry's ps_key and material, kept in registers while a move is made
// and stored once at its end.
struct NewEntry {
    HistoryEntry* n;
    PositionKey ps;
    int material[2];
};

inline void key_toggle(PositionKey& k, const PieceRecord* r, Square s) {
    k.word0 ^= r->keys[s].word0;
    k.word1 ^= r->keys[s].word1;
}

inline void take_victim(NewEntry& e, Square v, int side, int other, unsigned long king_line) {
    PieceRecord* victim = board[v];
    if (victim->color != other) log_printf("ep=%s %s\n", "??", SIDE_NAME[side]);
    if (victim->kind == KING) fatal_check(king_line);
    e.n->captured = victim;
    victim->square = -1;
    toggle_bits(other, victim->kind, square_bit(v));
    key_toggle(e.ps, victim, v);
    e.material[other] -= victim->value;
    piece_total[other]--;
    (*victim->count)--;
}

inline void move_piece(NewEntry& e, PieceRecord* mover, Square from, Square to) {
    key_toggle(e.ps, mover, from);
    key_toggle(e.ps, mover, to);
    toggle_bits(mover->color, mover->kind, square_bit(from) | square_bit(to));
    mover->square = to;
    e.n->old_moved = mover->moved;
    e.n->old_has_captured = mover->has_captured;
    mover->moved = 1;
    board[from] = &EMPTY_SQUARE;
    board[to] = mover;
}

inline void lift_pawn(NewEntry& e, Square from, int side) {
    PieceRecord* pawn = board[from];
    e.n->promoted_pawn = pawn;
    board[from] = &EMPTY_SQUARE;
    pawn->square = -1;
    (*pawn->count)--;
    toggle_bits(side, PAWN, square_bit(from));
    key_toggle(e.ps, pawn, from);
    e.material[side] -= pawn->value;
}

inline int promotion_kind(MoveWord flags) {
    if (flags & PROMO_QUEEN) return QUEEN;
    if (flags & PROMO_ROOK) return ROOK;
    if (flags & PROMO_BISHOP) return BISHOP;
    return KNIGHT;
}

inline void place_promoted(NewEntry& e, MoveWord flags, Square to, int side) {
    int kind = promotion_kind(flags);
    PieceRecord* r = piece_lists[side][kind];
    while (r->kind == kind) r++;
    r->kind = kind;
    r->square = to;
    // A brand-new piece: a reused slot may still hold the flags of the record
    // that compaction copied away, which would give it castling rights in the
    // key or a capture history. Unmake gives the slot its flags back.
    e.n->old_moved = r->moved;
    e.n->old_has_captured = r->has_captured;
    r->moved = 1;
    r->has_captured = 0;
    (*r->count)++;
    toggle_bits(side, kind, square_bit(to));
    board[to] = r;
    key_toggle(e.ps, r, to);
    e.material[side] += r->value;
}

// Home and target squares of castling, by side and by short (0) / long (1).
struct CastleSquares {
    Square king_from, king_to, rook_from, rook_to;
};
constexpr CastleSquares CASTLE_SQUARES[2][2] = {
    {{SQ_E1, SQ_G1, SQ_H1, SQ_F1}, {SQ_E1, SQ_C1, SQ_A1, SQ_D1}},
    {{SQ_E8, SQ_G8, SQ_H8, SQ_F8}, {SQ_E8, SQ_C8, SQ_A8, SQ_D8}},
};

// Moves the king and the rook of a castling in the occupancy sets, either way.
inline void castle_bits(int side, const CastleSquares& c) {
    toggle_bits(side, KING, square_bit(c.king_from) | square_bit(c.king_to));
    toggle_bits(side, ROOK, square_bit(c.rook_from) | square_bit(c.rook_to));
}

inline void castle(NewEntry& e, int side, const CastleSquares& c) {
    castle_bits(side, c);
    PieceRecord* king = board[c.king_from];
    board[c.king_from] = &EMPTY_SQUARE;
    board[c.king_to] = king;
    key_toggle(e.ps, king, c.king_from);
    key_toggle(e.ps, king, c.king_to);
    king->moved = 1;
    king->square = c.king_to;
    PieceRecord* rook = board[c.rook_from];
    board[c.rook_from] = &EMPTY_SQUARE;
    key_toggle(e.ps, rook, c.rook_from);
    key_toggle(e.ps, rook, c.rook_to);
    rook->square = c.rook_to;
    e.n->old_moved = rook->moved;
    e.n->old_has_captured = rook->has_captured;
    rook->moved = 1;
    board[c.rook_to] = rook;
}

// Every move but the null move and castling names its squares; the bit test
// settles the common kinds at once.
inline bool carries_squares(MoveWord f) {
    constexpr MoveWord NO_SQUARES = MOVE_NULL | MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG;
    return (f & NO_SQUARES) == 0 ||
           (f != MOVE_NULL && f != MOVE_CASTLE_SHORT && f != MOVE_CASTLE_LONG);
}

// A move word taken apart for making or taking back. A named square off the
// board ends the program with `from_line` or `to_line`. Only a move that
// touches a home square of the key's castling terms can change them (a
// castling, whose word has no squares, is the caller's to add).
struct MoveParts {
    MoveWord flags;
    Square from, to;
    bool rights_change;
};

inline MoveParts open_move(MoveWord move, unsigned long from_line, unsigned long to_line) {
    const MoveWord f = move_flags(move);
    const Square from = move_from(move);
    const Square to = move_to(move);
    if (carries_squares(f)) {
        if (file_of[from] == -1) fatal_check(from_line);
        if (file_of[to] == -1) fatal_check(to_line);
    }
    return {f, from, to,
            bool(CASTLE_SQUARES_OF_KEY.touches[from] | CASTLE_SQUARES_OF_KEY.touches[to])};
}

// ---- taking back: each step undoes the one of the same shape above ----

// Undoes take_victim: the piece that `n`'s move took stands on `v` again.
inline void put_back_victim(const HistoryEntry* n, Square v, int other) {
    PieceRecord* victim = n->captured;
    board[v] = victim;
    victim->square = v;
    piece_total[other]++;
    (*victim->count)++;
    toggle_bits(other, victim->kind, square_bit(v));
}

// Undoes move_piece: the mover goes back from `to` to `from` with its flags.
inline void move_piece_back(const HistoryEntry* n, Square from, Square to) {
    PieceRecord* mover = board[to];
    toggle_bits(mover->color, mover->kind, square_bit(from) | square_bit(to));
    mover->moved = n->old_moved;
    mover->square = from;
    mover->has_captured = n->old_has_captured;
    board[to] = &EMPTY_SQUARE;
    board[from] = mover;
}

// Undoes lift_pawn.
inline void put_back_pawn(const HistoryEntry* n, Square from, int side) {
    PieceRecord* pawn = n->promoted_pawn;
    board[from] = pawn;
    pawn->square = from;
    (*pawn->count)++;
    toggle_bits(side, PAWN, square_bit(from));
}

// Undoes place_promoted: the new piece leaves `to`, and its slot gets back
// its end-of-list kind and the flags it held.
inline void remove_promoted(const HistoryEntry* n, Square to, int side) {
    PieceRecord* promoted = board[to];
    toggle_bits(side, promoted->kind, square_bit(to));
    promoted->square = -1;
    promoted->kind = -1;
    promoted->moved = n->old_moved;
    promoted->has_captured = n->old_has_captured;
    (*promoted->count)--;
    board[to] = &EMPTY_SQUARE;
}

// Undoes castle. The entry saved the rook's flags only; they are the king's
// as well, since castling needs both unmoved, and a piece that never moved
// never captured.
inline void uncastle(const HistoryEntry* n, int side, const CastleSquares& c) {
    castle_bits(side, c);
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
}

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
    int reversible = 0;
    NewEntry e = {n, p->ps_key, {p->material[WHITE], p->material[BLACK]}};

    const int side = side_to_move;
    const int other = other_side;
    const auto [f, from, to, touches_rights] = open_move(move, 2406, 2407);
    TARVIK_ASSERT(!carries_squares(f) || board[from]->color == side);
    bool rights_change = touches_rights;
    // The kind flags are exclusive, so the common kinds are tested first.
    if (f == MOVE_QUIET) {
        PieceRecord* mover = board[from];
        move_piece(e, mover, from, to);
        if (mover->kind != PAWN) reversible = 1;
    } else if (f == MOVE_CAPTURE) {
        take_victim(e, to, side, other, 2498);
        PieceRecord* mover = board[from];
        move_piece(e, mover, from, to);
        mover->has_captured = 1;
    } else if (f == MOVE_DOUBLE_STEP) {
        move_piece(e, board[from], from, to);
        ep_square = to;
    } else if (f == MOVE_NULL) {
    } else if (f == MOVE_EN_PASSANT) {
        Square v = to - DIRECTIONS[side][PAWN][0];
        take_victim(e, v, side, other, 2411);
        board[v] = &EMPTY_SQUARE;
        move_piece(e, board[from], from, to);
    } else if (f & MOVE_PROMO_CAPTURE) {
        take_victim(e, to, side, other, 2415);
        lift_pawn(e, from, side);
        place_promoted(e, f, to, side);
    } else if (f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG) {
        castle(e, side, CASTLE_SQUARES[side][f == MOVE_CASTLE_LONG]);
        rights_change = true;
    } else if (f & MOVE_PROMOTION) {
        lift_pawn(e, from, side);
        place_promoted(e, f, to, side);
    } else {
        PieceRecord* mover = board[from];
        move_piece(e, mover, from, to);
        if (mover->kind != PAWN) reversible = 1;
    }

    n->reversible = reversible;
    n->ps_key = e.ps;
    n->material[WHITE] = e.material[WHITE];
    n->material[BLACK] = e.material[BLACK];
    if (rights_change) castle_rights = castle_rights_on_board();
    PositionKey key = e.ps;
    hash_adjust(other, key);
    n->key = key;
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
    // Nothing is taken back past the set-up position.
    TARVIK_ASSERT(n > history_base);
    const auto [f, from, to, touches_rights] = open_move(p->move_made, 2595, 2596);
    TARVIK_ASSERT(!carries_squares(f) || board[to]->color == side);
    bool rights_change = touches_rights;
    // In make_move's order; the kind flags are exclusive.
    if (f == MOVE_QUIET || f == MOVE_DOUBLE_STEP) {
        move_piece_back(n, from, to);
    } else if (f == MOVE_CAPTURE) {
        move_piece_back(n, from, to);
        put_back_victim(n, to, other);
    } else if (f == MOVE_NULL) {
    } else if (f == MOVE_EN_PASSANT) {
        move_piece_back(n, from, to);
        put_back_victim(n, to - DIRECTIONS[side][PAWN][0], other);
    } else if (f & MOVE_PROMO_CAPTURE) {
        remove_promoted(n, to, side);
        put_back_victim(n, to, other);
        put_back_pawn(n, from, side);
    } else if (f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG) {
        uncastle(n, side, CASTLE_SQUARES[side][f == MOVE_CASTLE_LONG]);
        rights_change = true;
    } else if (f & MOVE_PROMOTION) {
        remove_promoted(n, to, side);
        put_back_pawn(n, from, side);
    } else {
        move_piece_back(n, from, to);
    }

    if (rights_change) castle_rights = castle_rights_on_board();
    ply--;
    history_top = p;
    if (ply < 0) fatal_check(2654);
    ep_square = p->saved_ep_square;
}

}  // namespace tarvik
