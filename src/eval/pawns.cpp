#include "eval/pawns.h"

#include "eval/tables.h"
#include "position/board.h"

namespace tarvik {

namespace {

// One instance per side, so that the rank comparisons that depend on the
// side's direction are fixed at compile time.
template <int SIDE>
int pawn_structure() {
    constexpr int side = SIDE;
    constexpr int other = 1 - SIDE;
    // Copies of both sides' file masks with an empty file on either side, so
    // that a pawn's neighbour files need no edge test; the local copies also
    // cannot alias the weak-flag stores below.
    int own_files_padded[10] = {};
    int enemy_files_padded[10] = {};
    for (int f = 0; f < 8; f++) {
        own_files_padded[f + 1] = pawn_files[side][f];
        enemy_files_padded[f + 1] = pawn_files[other][f];
    }
    const int* own_files = own_files_padded + 1;
    const int* enemy_files = enemy_files_padded + 1;
    const int* square_bonus = pawn_square_table[side];
    const int* passed_bonus = passed_pawn_table[side];
    int sum = 0;
    for (const PieceRecord* r = piece_lists[side][PAWN]; r->kind != -1; r++) {
        const Square s = r->square;
        if (s == -1) continue;
        const int file = file_of[s];
        const int rank = rank_of[s];
        const int own = own_files[file];
        const int neighbours = own_files[file - 1] | own_files[file + 1];
        const int front = own | enemy_files[file - 1] | enemy_files[file] | enemy_files[file + 1];

        sum += square_bonus[s];
        weak_pawn_flag[s] = 0;
        if (bit_count[own] >= 2) sum += EVAL_PAWN_DOUBLED;

        // The pawn is in its own front mask, so "passed" means nothing stands
        // beyond it: no own pawn ahead on its file, no enemy pawn ahead on
        // its file or the two beside it.
        const bool passed = side == WHITE ? rank >= highest_bit[front] : rank <= lowest_bit[front];
        if (passed) {
            sum += passed_bonus[s];
            continue;
        }
        if (neighbours == 0) {
            sum += EVAL_PAWN_ISOLATED;
            weak_pawn_flag[s] = 1;
            continue;
        }
        // Backward: every neighbour pawn is at least two ranks further forward.
        const bool backward =
            side == WHITE ? rank < lowest_bit[neighbours] - 1 : rank > highest_bit[neighbours] + 1;
        if (backward) {
            sum += EVAL_PAWN_BACKWARD;
            weak_pawn_flag[s] = 1;
        }
    }
    return sum;
}

}  // namespace

int eval_pawn_structure(int side, int other) {
    (void)other;  // always the opponent of `side`
    return side == WHITE ? pawn_structure<WHITE>() : pawn_structure<BLACK>();
}

}  // namespace tarvik
