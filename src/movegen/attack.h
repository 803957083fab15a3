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
    // By White's queen step k (-13, -12, -11, -1, 1, 11, 12, 13): the squares
    // from the square outwards. Steps 0..3 lower the board index, so the
    // nearest man on such a ray is its highest bit; steps 4..7, its lowest.
    uint64_t ray[8][65];
};

constexpr AttackTables make_attack_tables() {
    AttackTables t{};
    auto playable = [](int s) { return s >= 26 && s <= 117 && s % 12 >= 2 && s % 12 <= 9; };
    auto bit = [](int s) { return square_bit(s); };
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        for (int side = WHITE; side <= BLACK; side++) {
            for (int k = 1; k <= 2; k++) {
                const Square from = s - DIRECTIONS[side][PAWN][k];
                if (playable(from)) t.pawn_attackers[side][i] |= bit(from);
            }
        }
        for (int k = 0; k < 8; k++) {
            if (playable(s + DIRECTIONS[WHITE][KNIGHT][k]))
                t.knight[i] |= bit(s + DIRECTIONS[WHITE][KNIGHT][k]);
            if (playable(s + DIRECTIONS[WHITE][KING][k]))
                t.king[i] |= bit(s + DIRECTIONS[WHITE][KING][k]);
            const int step = DIRECTIONS[WHITE][QUEEN][k];
            const bool diagonal = step == 11 || step == -11 || step == 13 || step == -13;
            uint64_t passed = 0;
            for (Square q = s + step; playable(q); q += step) {
                (diagonal ? t.diagonal[i] : t.orthogonal[i]) |= bit(q);
                t.ray[k][i] |= bit(q);
                t.between[i][index_of(q)] = passed;
                passed |= bit(q);
            }
        }
    }
    return t;
}
inline constexpr AttackTables ATTACK_TABLES = make_attack_tables();

// ---- functions ----------------------------------------------------------

// The board index of the nearest man of `men` (not 0) on a ray of step K.
template <int K>
inline int nearest_on_ray(uint64_t men) {
    return K < 4 ? 63 - std::countl_zero(men) : std::countr_zero(men);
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
