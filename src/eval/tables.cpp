#include "eval/tables.h"

#include "base/alloc.h"

namespace tarvik {

int* bit_count;
int* lowest_bit;
int* highest_bit;

int* king_edge_table;
int* passed_pawn_table[2];
int* pawn_square_table[2];
int* knight_square_table[2];
constinit thread_local int* weak_pawn_flag;
int* attack_balance;

const int MIRROR_SQUARE_OF_INDEX[64] = {
    110, 111, 112, 113, 114, 115, 116, 117, 98, 99, 100, 101, 102, 103, 104, 105,
    86,  87,  88,  89,  90,  91,  92,  93,  74, 75, 76,  77,  78,  79,  80,  81,
    62,  63,  64,  65,  66,  67,  68,  69,  50, 51, 52,  53,  54,  55,  56,  57,
    38,  39,  40,  41,  42,  43,  44,  45,  26, 27, 28,  29,  30,  31,  32,  33};

namespace {

// Tables as seen from White, rank 8 first.
constexpr int KING_EDGE[64] = {-64, -32, -16, -16, -16, -16, -32, -64,  //
                               -32, -16, -8,  -8,  -8,  -8,  -16, -32,  //
                               -16, -8,  -4,  -4,  -4,  -4,  -8,  -16,  //
                               -16, -8,  -4,  -2,  -2,  -4,  -8,  -16,  //
                               -16, -8,  -4,  -2,  -2,  -4,  -8,  -16,  //
                               -16, -8,  -4,  -4,  -4,  -4,  -8,  -16,  //
                               -32, -16, -8,  -8,  -8,  -8,  -16, -32,  //
                               -64, -32, -16, -16, -16, -16, -32, -64};

// One third of the bonus; start-up multiplies by 3.
constexpr int PASSED_PAWN_THIRDS[64] = {0,  0,  0,  0,  0,  0,  0,  0,   //
                                        64, 96, 96, 96, 96, 96, 96, 64,  //
                                        32, 48, 48, 48, 48, 48, 48, 32,  //
                                        16, 24, 24, 24, 24, 24, 24, 16,  //
                                        8,  12, 12, 12, 12, 12, 12, 8,   //
                                        4,  6,  6,  6,  6,  6,  6,  4,   //
                                        2,  3,  3,  3,  3,  3,  3,  2,   //
                                        0,  0,  0,  0,  0,  0,  0,  0};

constexpr int PAWN_SQUARE[64] = {0, 0, 0, 0, 0, 0, 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0,  //
                                 0, 0, 0, 3, 3, 0, 0, 0,  //
                                 0, 0, 1, 2, 2, 1, 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0};

constexpr int KNIGHT_SQUARE[64] = {0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0, 0, 3, 0, 0, 3, 0, 0,  //
                                   0, 0, 0, 2, 2, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

void init_bit_tables() {
    bit_count = alloc_table<int>(256, 4823);
    lowest_bit = alloc_table<int>(256, 4824);
    highest_bit = alloc_table<int>(256, 4825);
    for (int m = 0; m < 256; m++) {
        int count = 0, low = -1, high = -1;
        for (int r = 0; r < 8; r++) {
            if (!(m & (1 << r))) continue;
            count++;
            if (low == -1) low = r;
            high = r;
        }
        bit_count[m] = count;
        lowest_bit[m] = low;
        highest_bit[m] = high;
    }
}

void init_eval_square_tables() {
    king_edge_table = alloc_table<int>(BOARD_SIZE, 4902);
    passed_pawn_table[WHITE] = alloc_table<int>(BOARD_SIZE, 4903);
    passed_pawn_table[BLACK] = alloc_table<int>(BOARD_SIZE, 4904);
    pawn_square_table[WHITE] = alloc_table<int>(BOARD_SIZE, 4908);
    pawn_square_table[BLACK] = alloc_table<int>(BOARD_SIZE, 4909);
    knight_square_table[WHITE] = alloc_table<int>(BOARD_SIZE, 4913);
    knight_square_table[BLACK] = alloc_table<int>(BOARD_SIZE, 4914);
    weak_pawn_flag = alloc_table<int>(BOARD_SIZE, 4918);
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        const Square t = MIRROR_SQUARE_OF_INDEX[i];
        king_edge_table[s] = KING_EDGE[i];
        passed_pawn_table[WHITE][s] = PASSED_PAWN_THIRDS[i];
        passed_pawn_table[BLACK][t] = PASSED_PAWN_THIRDS[i];
        pawn_square_table[WHITE][s] = PAWN_SQUARE[i];
        pawn_square_table[BLACK][t] = PAWN_SQUARE[i];
        knight_square_table[WHITE][s] = KNIGHT_SQUARE[i];
        knight_square_table[BLACK][t] = KNIGHT_SQUARE[i];
    }
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        passed_pawn_table[WHITE][s] *= 3;
        passed_pawn_table[BLACK][s] *= 3;
    }
    attack_balance = alloc_table<int>(BOARD_SIZE, 4942);
}

}  // namespace tarvik
