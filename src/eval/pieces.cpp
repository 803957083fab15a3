#include "eval/pieces.h"

#include <bit>
#include <cstdint>

#include "base/bit_count.h"
#include "eval/scratch.h"
#include "eval/tables.h"
#include "movegen/attack.h"
#include "position/bitboards.h"
#include "position/board.h"

namespace tarvik {

namespace {

// Material-balance bonuses; fixed numbers, not tunable weights.
constexpr int LONE_QUEEN_BONUS = 80;
constexpr int NO_QUEENS_ROOK_BONUS = 50;
constexpr int NO_QUEENS_KNIGHT_BONUS = 20;
constexpr int NO_QUEENS_BISHOP_BONUS = 30;
constexpr int BISHOP_PAIR_BONUS = 30;
constexpr int ONLY_PAWNS_BONUS = 5;
constexpr int MORE_KNIGHTS_BONUS = 20;
constexpr int MORE_ROOKS_BONUS = 50;
constexpr int MORE_BISHOPS_BONUS = 30;
constexpr int MORE_PAWNS_BONUS = 5;

// A wing the king may shelter on: the king squares that select it, the
// pawn shelter and the squares where an own rook spoils it.
struct ShelterWing {
    Square king[5];  // -1 pads the shorter lists
    Square pawns[6];
    Square rooks[4];
    bool kingside;
};

constexpr Square sq(const char* name) {
    return square_at(name[0] - 'a', name[1] - '0');
}

constexpr ShelterWing SHELTER_WINGS[2][2] = {
    {
        {{sq("g1"), sq("h1"), sq("g2"), sq("h2"), -1},
         {sq("f2"), sq("g2"), sq("h2"), sq("f3"), sq("g3"), sq("h3")},
         {sq("g1"), sq("h1"), sq("g2"), sq("h2")},
         true},
        {{sq("a1"), sq("b1"), sq("c1"), sq("a2"), sq("b2")},
         {sq("a2"), sq("b2"), sq("c2"), sq("a3"), sq("b3"), sq("c3")},
         {sq("a1"), sq("b1"), sq("a2"), sq("b2")},
         false},
    },
    {
        {{sq("g8"), sq("h8"), sq("g7"), sq("h7"), -1},
         {sq("f7"), sq("g7"), sq("h7"), sq("f6"), sq("g6"), sq("h6")},
         {sq("g8"), sq("h8"), sq("g7"), sq("h7")},
         true},
        {{sq("a8"), sq("b8"), sq("c8"), sq("a7"), sq("b7")},
         {sq("a7"), sq("b7"), sq("c7"), sq("a6"), sq("b6"), sq("c6")},
         {sq("a8"), sq("b8"), sq("a7"), sq("b7")},
         false},
    },
};

// The pawn shelter and the rook squares of each wing as board sets.
struct ShelterBits {
    uint64_t pawns;
    uint64_t rooks;
};
constexpr ShelterBits shelter_bits(const ShelterWing& w) {
    ShelterBits b{};
    for (Square s : w.pawns) b.pawns |= square_bit(s);
    for (Square s : w.rooks) b.rooks |= square_bit(s);
    return b;
}
constexpr ShelterBits SHELTER_BITS[2][2] = {
    {shelter_bits(SHELTER_WINGS[0][0]), shelter_bits(SHELTER_WINGS[0][1])},
    {shelter_bits(SHELTER_WINGS[1][0]), shelter_bits(SHELTER_WINGS[1][1])},
};

// By side and Square: the index in SHELTER_WINGS[side] of the wing whose
// king squares hold the Square, or -1 (the wings' king squares are disjoint).
struct WingOfKing {
    signed char wing[2][144];
};

constexpr WingOfKing make_wing_of_king() {
    WingOfKing t{};
    for (int side = 0; side < 2; side++) {
        for (int s = 0; s < 144; s++) t.wing[side][s] = -1;
        for (int w = 0; w < 2; w++) {
            for (Square s : SHELTER_WINGS[side][w].king) {
                if (s != -1) t.wing[side][s] = static_cast<signed char>(w);
            }
        }
    }
    return t;
}
constexpr WingOfKing WING_OF_KING = make_wing_of_king();

// Empty squares a piece reaches, and how many of them its side holds.
struct Reach {
    int safe = 0;
    int total = 0;
};

// What one side's piece terms read, as sets of board squares: the empty
// squares, the squares whose attack balance favours the scored side (safe)
// or the enemy (dominated), the enemy's men, the enemy pawns flagged weak,
// and the enemy king. Every term over squares is a count, so
// counting bits gives what walking the squares would.
struct TermBits {
    uint64_t empty;
    uint64_t safe;
    uint64_t dominated;
    uint64_t enemy;
    uint64_t weak;
    uint64_t enemy_king;
    int enemy_king_index;
    uint64_t outposts;  // no enemy pawn can ever attack the square
    uint64_t own_pawns;
};

// The squares of the files beside those in `bits`.
inline uint64_t beside(uint64_t bits) {
    return ((bits & ~FILE_H_BITS) << 1) | ((bits & ~FILE_A_BITS) >> 1);
}

// The squares no pawn of `other` on a neighbouring file can ever attack:
// none of them stands further up the board, from SIDE's view, on the file
// beside. Such a pawn rules out every square behind it on that file (bit 0
// is a8, so White's side lies towards the higher bits).
template <int SIDE>
inline uint64_t outpost_squares(uint64_t enemy_pawns) {
    uint64_t behind;
    if constexpr (SIDE == WHITE) {
        behind = enemy_pawns << 8;
        behind |= behind << 8;
        behind |= behind << 16;
        behind |= behind << 32;
    } else {
        behind = enemy_pawns >> 8;
        behind |= behind >> 8;
        behind |= behind >> 16;
        behind |= behind >> 32;
    }
    return ~beside(behind);
}

// SIGN is +1 when the scored side is to move, -1 otherwise: a square is
// safe when attack_balance * SIGN is positive (a tie is unsafe), dominated
// when it is negative.
template <int SIGN>
TermBits term_bits(int other) {
    TermBits t;
    t.safe = SIGN > 0 ? eval_scratch.balance_above : eval_scratch.balance_below;
    t.dominated = SIGN > 0 ? eval_scratch.balance_below : eval_scratch.balance_above;
    t.empty = ~occupied_bits();
    t.enemy = side_bits[other];
    t.weak = eval_scratch.weak_pawn_bits[other];
    t.enemy_king_index = index_of(king_of(other)->square);
    t.enemy_king = uint64_t(1) << t.enemy_king_index;
    t.own_pawns = piece_bits[1 - other][PAWN];
    t.outposts = other == BLACK ? outpost_squares<WHITE>(piece_bits[BLACK][PAWN])
                                : outpost_squares<BLACK>(piece_bits[WHITE][PAWN]);
    return t;
}

inline void add_reach(Reach& reach, uint64_t squares, const TermBits& t) {
    reach.total += std::popcount(squares);
    reach.safe += std::popcount(squares & t.safe);
}

// Mobility, or the trapped weight when every empty target is unsafe.
inline int mobility_score(const Reach& reach, int weight, int trapped) {
    if (reach.safe == 0 && reach.total > 0) return trapped;
    return (2 * reach.safe - reach.total) * weight;
}

inline bool is_pawn_of(const PieceRecord* r, int side) {
    return r->color == side && r->kind == PAWN;
}

// Every square on the lines a slider of KIND moves along from board index i.
template <int KIND>
inline uint64_t slider_lines(int i) {
    if constexpr (KIND == BISHOP) return ATTACK_TABLES.diagonal[i];
    if constexpr (KIND == ROOK) return ATTACK_TABLES.orthogonal[i];
    return ATTACK_TABLES.diagonal[i] | ATTACK_TABLES.orthogonal[i];
}

// A slider's rays, as count_attacks found them: their empty squares go to
// `reach`; the result is the bonus for each weak enemy pawn that is the
// first man of a ray, and for an enemy king that stands next behind the
// first man of a ray when that man is any other enemy man: the king stands
// on one of the slider's lines, and the one man between is such a man.
template <int KIND>
inline int slider_terms(const PieceRecord* piece, const TermBits& t, Reach& reach) {
    const int i = index_of(piece->square);
    const uint64_t occupied = ~t.empty;
    const uint64_t seen = eval_scratch.slider_seen[i];
    add_reach(reach, seen & t.empty, t);
    int bonus = EVAL_ATTACKS_WEAK_PAWN * std::popcount(seen & t.weak);
    // Only a ray's first man is in `seen`, so every man between being one
    // of them means there is one.
    if (slider_lines<KIND>(i) & t.enemy_king) {
        const uint64_t lifted = seen & t.enemy & ~t.weak & ~t.enemy_king;
        const uint64_t between = ATTACK_TABLES.between[i][t.enemy_king_index] & occupied;
        if (between && !(between & ~lifted)) bonus += EVAL_PIN_ON_KING;
    }
    return bonus;
}

// The outpost bonus: the weight for each own pawn that guards the square.
inline int outpost_score(int side, Square s, const TermBits& t, int weight) {
    const int i = index_of(s);
    if (!(t.outposts & (uint64_t(1) << i))) return 0;
    return weight * std::popcount(ATTACK_TABLES.pawn_attackers[side][i] & t.own_pawns);
}

int knight_terms(int side, const TermBits& t) {
    int d = 0;
    const int* square_bonus = knight_square_table[side];
    for (const PieceRecord* r = piece_lists[side][KNIGHT]; r->kind != -1; r++) {
        const Square s = r->square;
        if (s == -1) continue;
        d += square_bonus[s];
        if (r->moved == 0) d += EVAL_KNIGHT_UNDEVELOPED;
        d += outpost_score(side, s, t, EVAL_KNIGHT_OUTPOST);
        const uint64_t targets = ATTACK_TABLES.knight[index_of(s)];
        d += EVAL_ATTACKS_WEAK_PAWN * std::popcount(targets & t.weak);
        Reach reach;
        add_reach(reach, targets & t.empty, t);
        d += mobility_score(reach, EVAL_KNIGHT_MOBILITY, EVAL_KNIGHT_TRAPPED);
    }
    return d;
}

int bishop_terms(int side, const TermBits& t) {
    int d = 0;
    const int forward = DIRECTIONS[side][PAWN][0];
    for (const PieceRecord* r = piece_lists[side][BISHOP]; r->kind != -1; r++) {
        const Square s = r->square;
        if (s == -1) continue;
        if (r->moved == 0) d += EVAL_BISHOP_UNDEVELOPED;
        if (is_pawn_of(board[s - forward], side)) d += EVAL_BISHOP_BLOCKS_PAWN;
        d += outpost_score(side, s, t, EVAL_BISHOP_OUTPOST);
        Reach reach;
        d += slider_terms<BISHOP>(r, t, reach);
        d += mobility_score(reach, EVAL_BISHOP_MOBILITY, EVAL_BISHOP_TRAPPED);
    }
    return d;
}

int rook_terms(int side, int other, const TermBits& t) {
    int d = 0;
    for (const PieceRecord* r = piece_lists[side][ROOK]; r->kind != -1; r++) {
        const Square s = r->square;
        if (s == -1) continue;
        const uint64_t file = FILE_A_BITS << (index_of(s) & 7);
        const bool own_pawns = (file & t.own_pawns) != 0;
        const bool enemy_pawns = (file & piece_bits[other][PAWN]) != 0;
        if (!own_pawns && !enemy_pawns) {
            d += EVAL_ROOK_OPEN_FILE;
        } else if (own_pawns != enemy_pawns) {
            d += EVAL_ROOK_HALF_OPEN_FILE;
        }
        if (rank_of[s] == SEVENTH_RANK[side]) d += EVAL_ROOK_SEVENTH;
        Reach reach;
        d += slider_terms<ROOK>(r, t, reach);
        d += mobility_score(reach, EVAL_ROOK_MOBILITY, EVAL_ROOK_TRAPPED);
    }
    return d;
}

int queen_terms(int side, const TermBits& t) {
    int d = 0;
    for (const PieceRecord* r = piece_lists[side][QUEEN]; r->kind != -1; r++) {
        if (r->square == -1) continue;
        Reach reach;
        d += slider_terms<QUEEN>(r, t, reach);
        if (reach.safe == 0 && reach.total > 0) d += EVAL_QUEEN_TRAPPED;
    }
    return d;
}

int king_terms(int side, int other, const TermBits& t) {
    int d = 0;
    const Square ks = king_of(side)->square;
    d += std::popcount(ATTACK_TABLES.king[index_of(ks)] & t.dominated) * EVAL_KING_SQUARE_ATTACKED;

    if (piece_count[other][QUEEN] == 0 || piece_count[other][ROOK] == 0) return d;
    const int w = WING_OF_KING.wing[side][ks];
    if (w < 0) return d;
    const ShelterBits& wing = SHELTER_BITS[side][w];
    if (!(wing.rooks & piece_bits[side][ROOK]) && std::popcount(wing.pawns & t.own_pawns) > 2)
        d += SHELTER_WINGS[side][w].kingside ? EVAL_SHELTER_KINGSIDE : EVAL_SHELTER_QUEENSIDE;
    return d;
}

}  // namespace

int eval_material_balance(int side, int other) {
    const int* own = piece_count[side];
    const int* enemy = piece_count[other];
    int d = 0;
    if (own[QUEEN] == 1 && enemy[QUEEN] == 0) {
        d += LONE_QUEEN_BONUS;
    } else if (own[QUEEN] == 0 && enemy[QUEEN] == 0) {
        if (own[ROOK] > 0) d += NO_QUEENS_ROOK_BONUS;
        if (own[KNIGHT] > 0) d += NO_QUEENS_KNIGHT_BONUS;
        if (own[BISHOP] > 0) d += NO_QUEENS_BISHOP_BONUS;
    }
    if (own[BISHOP] == 2) d += BISHOP_PAIR_BONUS;
    if (own[QUEEN] == 0 && own[ROOK] == 0 && own[KNIGHT] == 0 && own[BISHOP] == 0 &&
        own[PAWN] > 0) {
        d += ONLY_PAWNS_BONUS;
    }
    if (own[KNIGHT] > enemy[KNIGHT]) d += MORE_KNIGHTS_BONUS;
    if (own[ROOK] > enemy[ROOK]) d += MORE_ROOKS_BONUS;
    if (own[BISHOP] > enemy[BISHOP]) d += MORE_BISHOPS_BONUS;
    if (own[PAWN] > enemy[PAWN]) d += MORE_PAWNS_BONUS;
    return d;
}

namespace {

template <int SIGN>
int piece_terms(int side, int other) {
    const TermBits t = term_bits<SIGN>(other);
    int d = knight_terms(side, t);
    d += bishop_terms(side, t);
    d += rook_terms(side, other, t);
    d += queen_terms(side, t);
    d += king_terms(side, other, t);
    d += eval_material_balance(side, other);
    return d;
}

}  // namespace

// Every term is inlined, so that the whole scoring counts bits the way the
// chosen build does.
TARVIK_COUNTS_BITS [[gnu::flatten]] int eval_pieces(int side, int other, int flag) {
    return flag == 0 ? piece_terms<1>(side, other) : piece_terms<-1>(side, other);
}

}  // namespace tarvik
