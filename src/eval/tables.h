// Evaluation data: weights, bit tables for rank masks, per-square tables and
// the weak-pawn and attack-balance tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "position/board.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

// Weights, in evaluation units (a pawn is 300).
constexpr int EVAL_QUEEN_TRAPPED = -270;
constexpr int EVAL_ROOK_TRAPPED = -220;
constexpr int EVAL_BISHOP_TRAPPED = -70;
constexpr int EVAL_KNIGHT_TRAPPED = -120;
constexpr int EVAL_PAWN_ISOLATED = -70;
constexpr int EVAL_KING_SQUARE_ATTACKED = -40;
constexpr int EVAL_PAWN_DOUBLED = -30;
constexpr int EVAL_PAWN_BACKWARD = -20;
constexpr int EVAL_BISHOP_BLOCKS_PAWN = -15;
constexpr int EVAL_BISHOP_UNDEVELOPED = -5;
constexpr int EVAL_KNIGHT_UNDEVELOPED = -5;
constexpr int EVAL_ATTACKS_WEAK_PAWN = 10;
constexpr int EVAL_PIN_ON_KING = 20;
constexpr int EVAL_ROOK_HALF_OPEN_FILE = 25;
constexpr int EVAL_KNIGHT_OUTPOST = 30;
constexpr int EVAL_BISHOP_OUTPOST = 35;
constexpr int EVAL_ROOK_OPEN_FILE = 40;
constexpr int EVAL_ROOK_SEVENTH = 200;
constexpr int EVAL_SHELTER_QUEENSIDE = 60;
constexpr int EVAL_SHELTER_KINGSIDE = 100;
constexpr int EVAL_KNIGHT_MOBILITY = 2;
constexpr int EVAL_BISHOP_MOBILITY = 3;
constexpr int EVAL_ROOK_MOBILITY = 1;

// attack_balance before its board squares are written: 0 on the board, -1
// on every border square.
struct AttackBalanceTemplate {
    int entry[BOARD_SIZE];
};

constexpr AttackBalanceTemplate make_attack_balance_template() {
    AttackBalanceTemplate t{};
    for (int i = 0; i < BOARD_SIZE; i++) {
        t.entry[i] = on_board(i) ? 0 : -1;
    }
    return t;
}
constexpr AttackBalanceTemplate ATTACK_BALANCE_TEMPLATE = make_attack_balance_template();

// ---- globals ------------------------------------------------------------

// Rank masks: bit r set for a pawn on rank index r.
extern int* bit_count;    // 256
extern int* lowest_bit;   // 256, -1 for 0
extern int* highest_bit;  // 256, -1 for 0

// Per-square tables, 144 entries by Square; per-side tables by side first.
extern int* king_edge_table;
extern int* passed_pawn_table[2];
extern int* pawn_square_table[2];
extern int* knight_square_table[2];
extern constinit thread_local int* weak_pawn_flag;  // 1 at a pawn scored isolated or backward
// Attacks of the side to move minus those of the other, by Square; written
// by store_attack_balance.
extern int* attack_balance;

// Board index to the Square on the same file with the rank mirrored.
extern const int MIRROR_SQUARE_OF_INDEX[64];

// ---- functions ----------------------------------------------------------

// Allocates and fills the three bit tables (start-up, right after the banner).
void init_bit_tables();

// Allocates and fills the per-square tables and allocates the two scratch
// tables (start-up, after the position keys).
void init_eval_square_tables();

// Copies ATTACK_BALANCE_TEMPLATE over every entry of attack_balance.
inline void reset_attack_balance() {
    std::memcpy(attack_balance, ATTACK_BALANCE_TEMPLATE.entry,
                sizeof ATTACK_BALANCE_TEMPLATE.entry);
}

}  // namespace tarvik
