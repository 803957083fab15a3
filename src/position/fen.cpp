#include "position/fen.h"

#include "base/log.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/piece_lists.h"

namespace tarvik {

int fen_white_to_move;
int fen_black_to_move;

namespace {

int piece_kind_of(char c) {
    static const char LETTERS[] = "PNBRQKpnbrqk";
    for (int i = 0; i < 12; i++)
        if (LETTERS[i] == c) return i % 6;
    return -1;
}

void reset_position() {
    ep_square = -1;
    for (int s = 0; s < BOARD_SIZE; s++) board[s] = &OFF_BOARD;
    for (int i = 0; i < 64; i++) board[SQUARE_OF_INDEX[i]] = &EMPTY_SQUARE;
    for (int side = WHITE; side <= BLACK; side++) {
        piece_total[side] = 0;
        for (int kind = PAWN; kind <= KING; kind++) {
            for (PieceRecord& r : piece_lists[side][kind]) {
                r.color = side;
                r.kind = -1;
                r.value = PIECE_VALUE[kind];
                r.square = -1;
                r.moved = 1;
                r.has_captured = 0;
                r.keys = piece_keys[side * 6 + kind];
                r.slider = IS_SLIDER[kind];
                r.directions = DIRECTIONS[side][kind];
                r.count = &piece_count[side][kind];
            }
            piece_count[side][kind] = 0;
        }
    }
}

// Gives `moved` 0 to the record on `s` when it is `side`'s piece of `kind`.
void allow_castling_piece(Square s, int side, int kind) {
    PieceRecord* r = board[s];
    if (r->color == side && r->kind == kind) r->moved = 0;
}

// Whether a piece of the side to move could take the other king: the set-up
// cannot be a position of a game, and move generation would take the king.
// Walked out from each attacker; set-up is no hot path.
bool can_take_king() {
    const Square target = king_of(other_side)->square;
    for (int kind = PAWN; kind <= KING; kind++) {
        for (const PieceRecord* r = piece_lists[side_to_move][kind]; r->kind != -1; r++) {
            // A pawn's first step is its push, which takes nothing.
            for (const int* d = r->directions + (kind == PAWN ? 1 : 0); *d != 0; d++) {
                Square s = r->square + *d;
                while (r->slider && board[s] == &EMPTY_SQUARE) s += *d;
                if (s == target) return true;
            }
        }
    }
    return false;
}

// The parsers of the text's fields, in their order. Each reads its field
// from `p` on, leaves `p` behind what it read, and returns 0, or the fatal
// line of the first fault it finds.

// Piece placement, rank 8 first, checked against the initial position's
// template so that pieces on their home squares count as unmoved. The one
// character after the field is skipped unread.
unsigned long parse_placement(const char*& p) {
    int index = 0;
    int tpos = 0;
    for (int rank = 8; rank >= 1; rank--) {
        int filled = 0;
        while (filled < 8) {
            char c = *p;
            if (c >= '1' && c <= '8') {
                index += c - '0';
                tpos += c - '0';
                filled += c - '0';
                p++;
                continue;
            }
            int kind = piece_kind_of(c);
            if (kind < 0) return 1903;
            int side = (c >= 'a') ? BLACK : WHITE;
            int& n = piece_count[side][kind];
            // The last record of a list must stay free to end it.
            if (n >= LIST_SIZE - 1) return 1904;
            PieceRecord* r = &piece_lists[side][kind][n];
            Square s = SQUARE_OF_INDEX[index];
            r->kind = kind;
            r->square = s;
            board[s] = r;
            n++;
            piece_total[side]++;
            r->moved = (START_TEMPLATE[tpos] == c) ? 0 : 1;
            index++;
            tpos++;
            filled++;
            p++;
        }
        if (rank >= 2) {
            if (*p != '/') return 1924;
            if (START_TEMPLATE[tpos] != '/') return 1925;
            p++;
            tpos++;
        }
    }
    // No legal game brings more than 8 pawns, or a kind plus pawns above 10,
    // so a promotion can never need an eleventh record.
    for (int side = WHITE; side <= BLACK; side++) {
        int pawns = piece_count[side][PAWN];
        if (pawns > 8) return 1904;
        for (int kind = KNIGHT; kind <= QUEEN; kind++) {
            if (piece_count[side][kind] + pawns > LIST_SIZE - 1) return 1904;
        }
    }
    if (*p != '\0') p++;
    return 0;
}

// Side to move, and the blank after it.
unsigned long parse_side(const char*& p) {
    if (*p == 'w') {
        side_to_move = WHITE;
        other_side = BLACK;
        fen_white_to_move = 1;
        fen_black_to_move = 0;
    } else if (*p == 'b') {
        side_to_move = BLACK;
        other_side = WHITE;
        fen_black_to_move = 1;
        fen_white_to_move = 0;
    } else {
        return 1946;
    }
    p++;
    if (*p != ' ') return 1949;
    p++;
    return 0;
}

// Castling, and the blank after it: rights live in the `moved` flags of the
// home-square records.
unsigned long parse_castling(const char*& p) {
    static const Square HOME_SQUARES[6] = {SQ_E1, SQ_H1, SQ_A1, SQ_E8, SQ_H8, SQ_A8};
    if (*p == '-') {
        for (Square s : HOME_SQUARES)
            if (board[s] != &EMPTY_SQUARE) board[s]->moved = 1;
        p++;
        if (*p != ' ') return 1986;
        p++;
    } else if (*p == '?') {
        return 1964;
    } else if (*p == ' ') {
        p++;
    } else {
        for (Square s : HOME_SQUARES)
            if (board[s] != &EMPTY_SQUARE) board[s]->moved = 1;
        for (; *p != ' '; p++) {
            switch (*p) {
                case 'K':
                    allow_castling_piece(SQ_E1, WHITE, KING);
                    allow_castling_piece(SQ_H1, WHITE, ROOK);
                    break;
                case 'Q':
                    allow_castling_piece(SQ_E1, WHITE, KING);
                    allow_castling_piece(SQ_A1, WHITE, ROOK);
                    break;
                case 'k':
                    allow_castling_piece(SQ_E8, BLACK, KING);
                    allow_castling_piece(SQ_H8, BLACK, ROOK);
                    break;
                case 'q':
                    allow_castling_piece(SQ_E8, BLACK, KING);
                    allow_castling_piece(SQ_A8, BLACK, ROOK);
                    break;
                default:
                    return 1981;
            }
        }
        p++;
    }
    return 0;
}

// En passant: the field names the square passed over; ep_square is the
// pawn's own square. A field that cannot be true is dropped. A blank must
// follow; the move counters behind it are never read.
unsigned long parse_en_passant(const char*& p) {
    if (*p == '-') {
        ep_square = -1;
        p++;
    } else {
        if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8') return 1999;
        Square passed = square_at(p[0] - 'a', p[1] - '0');
        Square pawn_square = passed + DIRECTIONS[other_side][PAWN][0];
        int needed_rank = side_to_move == WHITE ? 5 : 2;
        const PieceRecord* pawn = board[pawn_square];
        bool possible = rank_of[passed] == needed_rank && board[passed] == &EMPTY_SQUARE &&
                        pawn->color == other_side && pawn->kind == PAWN;
        ep_square = possible ? pawn_square : -1;
        p += 2;
    }
    if (*p != ' ') return 2005;
    return 0;
}

// The first history entry: keys and material counted from the pieces.
void set_first_entry() {
    move_stack_top = move_stack;
    history_top = history_base;
    search_root = nullptr;
    HistoryEntry* h = history_base;
    PositionKey k = {0, 0};
    int material[2] = {0, 0};
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            for (PieceRecord* r = piece_lists[side][kind]; r->kind != -1; r++) {
                if (r->square == -1) continue;
                k.word0 ^= r->keys[r->square].word0;
                k.word1 ^= r->keys[r->square].word1;
                if (kind != KING) material[side] += r->value;
            }
        }
    }
    h->ps_key = k;
    h->key = k;
    castle_rights = castle_rights_on_board();
    rebuild_bitboards();
    hash_adjust(side_to_move, h->key);
    h->material[WHITE] = material[WHITE];
    h->material[BLACK] = material[BLACK];
    h->reversible = 0;
    h->saved_ep_square = -1;
}

using FieldParser = unsigned long (*)(const char*& p);
constexpr FieldParser FIELD_PARSERS[] = {parse_placement, parse_side, parse_castling,
                                         parse_en_passant};

}  // namespace

unsigned long try_load_fen(const char* text) {
    reset_position();
    const char* p = text;
    for (FieldParser parse : FIELD_PARSERS) {
        if (const unsigned long fault = parse(p)) return fault;
    }
    if (piece_count[WHITE][KING] != 1) return 2008;
    if (piece_count[BLACK][KING] != 1) return 2009;
    set_first_entry();
    consistency_check(2026);
    return can_take_king() ? 2030 : 0;
}

void load_fen(const char* text) {
    if (const unsigned long fault = try_load_fen(text)) fatal_check(fault);
}

}  // namespace tarvik
