// The engine's one attack test, answered from the occupancy sets.
#pragma once

#include <bit>
#include <cstdint>

#include "position/bitboards.h"
#include "position/board.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

// Attack sets by board index, with an empty entry 64 for border squares.
struct AttackTables {
    uint64_t pawn_attackers[2][65];  // where a pawn of the side stands to attack the square
    uint64_t knight[65];
    uint64_t king[65];
    uint64_t diagonal[65];     // every square on the square's diagonals
    uint64_t orthogonal[65];   // every square on its rank and file
    uint64_t between[64][64];  // the squares strictly between two squares on one line, else 0
    // The lines through the square, without it: the two diagonals (steps 13
    // and 11) and the file, for the line attacks below.
    uint64_t line[3][64];
    // By file and by the occupancy of files b..g of a rank (6 bits): the
    // files a slider on that file reaches along the rank, up to and
    // including the first man each way.
    uint8_t rank_reach[8][64];
};

constexpr AttackTables make_attack_tables() {
    AttackTables t{};
    // By White's queen step k (-13, -12, -11, -1, 1, 11, 12, 13): the squares
    // from the square outwards, from which the lines are put together.
    uint64_t ray[8][64] = {};
    auto bit = [](int s) { return square_bit(s); };
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        for (int side = WHITE; side <= BLACK; side++) {
            for (int k = 1; k <= 2; k++) {
                const Square from = s - DIRECTIONS[side][PAWN][k];
                if (on_board(from)) t.pawn_attackers[side][i] |= bit(from);
            }
        }
        for (int k = 0; k < 8; k++) {
            if (on_board(s + DIRECTIONS[WHITE][KNIGHT][k]))
                t.knight[i] |= bit(s + DIRECTIONS[WHITE][KNIGHT][k]);
            if (on_board(s + DIRECTIONS[WHITE][KING][k]))
                t.king[i] |= bit(s + DIRECTIONS[WHITE][KING][k]);
            const int step = DIRECTIONS[WHITE][QUEEN][k];
            const bool diagonal = step == 11 || step == -11 || step == 13 || step == -13;
            uint64_t passed = 0;
            for (Square q = s + step; on_board(q); q += step) {
                (diagonal ? t.diagonal[i] : t.orthogonal[i]) |= bit(q);
                ray[k][i] |= bit(q);
                t.between[i][index_of(q)] = passed;
                passed |= bit(q);
            }
        }
    }
    for (int i = 0; i < 64; i++) {
        t.line[0][i] = ray[0][i] | ray[7][i];
        t.line[1][i] = ray[2][i] | ray[5][i];
        t.line[2][i] = ray[1][i] | ray[6][i];
    }
    for (int file = 0; file < 8; file++) {
        for (int inner = 0; inner < 64; inner++) {
            const int men = inner << 1;
            int reach = 0;
            for (int f = file + 1; f < 8; f++) {
                reach |= 1 << f;
                if (men & (1 << f)) break;
            }
            for (int f = file - 1; f >= 0; f--) {
                reach |= 1 << f;
                if (men & (1 << f)) break;
            }
            t.rank_reach[file][inner] = uint8_t(reach);
        }
    }
    return t;
}
inline constexpr AttackTables ATTACK_TABLES = make_attack_tables();

// ---- functions ----------------------------------------------------------

// What a slider on board index i reaches along line L (a diagonal or the
// file: one square per rank) up to and including the first man each way.
// The men above i on the line are found by subtraction; a byte swap, which
// reverses the ranks, turns the men below into men above.
template <int L>
inline uint64_t line_reach(int i, uint64_t occupied) {
    const uint64_t mask = ATTACK_TABLES.line[L][i];
    const uint64_t bit = uint64_t(1) << i;
    uint64_t up = occupied & mask;
    uint64_t down = __builtin_bswap64(up);
    up -= bit;
    down -= __builtin_bswap64(bit);
    return (up ^ __builtin_bswap64(down)) & mask;
}

// The same along the rank, from the table of rank occupancies.
inline uint64_t rank_reach(int i, uint64_t occupied) {
    const int shift = i & ~7;
    const int inner = int(occupied >> (shift + 1)) & 63;
    return uint64_t(ATTACK_TABLES.rank_reach[i & 7][inner]) << shift;
}

inline uint64_t bishop_reach(int i, uint64_t occupied) {
    return line_reach<0>(i, occupied) | line_reach<1>(i, occupied);
}
inline uint64_t rook_reach(int i, uint64_t occupied) {
    return line_reach<2>(i, occupied) | rank_reach(i, occupied);
}

// The squares a slider of KIND (BISHOP, ROOK or QUEEN) on board index i
// reaches, up to and including the first man along each of its directions.
template <int KIND>
inline uint64_t slider_reach(int i, uint64_t occupied) {
    if constexpr (KIND == BISHOP) return bishop_reach(i, occupied);
    if constexpr (KIND == ROOK) return rook_reach(i, occupied);
    return bishop_reach(i, occupied) | rook_reach(i, occupied);
}

namespace attack_detail {

// Whether a man among `candidates`, all on a line with board index i, sees
// i across empty squares.
inline bool sees(int i, uint64_t candidates, uint64_t occupied) {
    for (; candidates; candidates &= candidates - 1) {
        if (!(ATTACK_TABLES.between[i][std::countr_zero(candidates)] & occupied)) return true;
    }
    return false;
}

template <int BY>
inline int attacked_by(Square square) {
    const int i = index_of(square);
    const uint64_t* men = piece_bits[BY];
    if ((ATTACK_TABLES.pawn_attackers[BY][i] & men[PAWN]) |
        (ATTACK_TABLES.knight[i] & men[KNIGHT]) | (ATTACK_TABLES.king[i] & men[KING]))
        return 1;
    const uint64_t occupied = occupied_bits();
    return sees(i, ATTACK_TABLES.diagonal[i] & (men[BISHOP] | men[QUEEN]), occupied) ||
           sees(i, ATTACK_TABLES.orthogonal[i] & (men[ROOK] | men[QUEEN]), occupied);
}

}  // namespace attack_detail

// 1 when a piece of side `by` attacks `square`, else 0. What stands on the
// square itself is not looked at. Which attacker would be found first does
// not matter, so the short-range men are tested together, then the sliders
// that share a line with the square and see it across empty squares.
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
