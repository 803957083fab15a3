#include "eval/pawns.h"

#include <cstdint>

#include "eval/scratch.h"
#include "eval/tables.h"
#include "position/bitboards.h"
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
        own_files_padded[f + 1] = eval_scratch.pawn_files[side][f];
        enemy_files_padded[f + 1] = eval_scratch.pawn_files[other][f];
    }
    const int* own_files = own_files_padded + 1;
    const int* enemy_files = enemy_files_padded + 1;
    const int* square_bonus = pawn_square_table[side];
    const int* passed_bonus = passed_pawn_table[side];
    int sum = 0;
    uint64_t weak = 0;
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
            weak |= square_bit(s);
            continue;
        }
        // Backward: every neighbour pawn is at least two ranks further forward.
        const bool backward =
            side == WHITE ? rank < lowest_bit[neighbours] - 1 : rank > highest_bit[neighbours] + 1;
        if (backward) {
            sum += EVAL_PAWN_BACKWARD;
            weak_pawn_flag[s] = 1;
            weak |= square_bit(s);
        }
    }
    eval_scratch.weak_pawn_bits[side] = weak;
    return sum;
}

}  // namespace

constinit thread_local PawnCacheEntry pawn_cache[1 << PAWN_CACHE_BITS]{};

int pawn_structure_balance(int side) {
    const uint64_t white = piece_bits[WHITE][PAWN];
    const uint64_t black = piece_bits[BLACK][PAWN];
    PawnCacheEntry& e = pawn_cache[pawn_cache_index(white, black)];
    if (e.pawns[WHITE] != white || e.pawns[BLACK] != black) {
        e.score[side] = eval_pawn_structure(side);
        e.score[1 - side] = eval_pawn_structure(1 - side);
        e.pawns[WHITE] = white;
        e.pawns[BLACK] = black;
        e.weak[WHITE] = eval_scratch.weak_pawn_bits[WHITE];
        e.weak[BLACK] = eval_scratch.weak_pawn_bits[BLACK];
    } else {
        eval_scratch.weak_pawn_bits[WHITE] = e.weak[WHITE];
        eval_scratch.weak_pawn_bits[BLACK] = e.weak[BLACK];
    }
    return e.score[side] - e.score[1 - side];
}

int eval_pawn_structure(int side) {
    return side == WHITE ? pawn_structure<WHITE>() : pawn_structure<BLACK>();
}

}  // namespace tarvik
