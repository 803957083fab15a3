#include "eval/evaluate.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "position/board.h"

namespace tarvik {

EvalHashEntry* eval_hash[2];

namespace {

// The first man of `side` on the board other than its king, looked for in
// its pawn, knight, bishop, rook and queen lists in that order.
const PieceRecord* first_man(int side) {
    for (int kind = PAWN; kind <= QUEEN; kind++) {
        for (const PieceRecord* r = piece_lists[side][kind]; r->kind != -1; r++) {
            if (r->square != -1) return r;
        }
    }
    return nullptr;
}

int king_distance() {
    const Square a = king_of(WHITE)->square;
    const Square b = king_of(BLACK)->square;
    return std::abs(file_of[a] - file_of[b]) + std::abs(rank_of[a] - rank_of[b]);
}

// At most three men on the board: one side has only its king, and the
// other's one or two men decide the score alone.
int few_man_score(int side, int other, int material) {
    if (piece_total[other] > 1) {
        const PieceRecord* man = first_man(other);
        if (man == nullptr) fatal_check(2919);
        switch (man->kind) {
            case PAWN:
                return material - passed_pawn_table[other][man->square];
            case KNIGHT:
            case BISHOP:
                return material;
            default:
                return material + king_edge_table[king_of(side)->square] + king_distance() -
                       LONE_MAJOR_BONUS;
        }
    }
    if (piece_total[side] == 1) return material;
    const PieceRecord* man = first_man(side);
    if (man == nullptr) fatal_check(2897);
    switch (man->kind) {
        case PAWN:
            return material + passed_pawn_table[side][man->square];
        case KNIGHT:
        case BISHOP:
            return material;
        default:
            return material + LONE_MAJOR_BONUS - king_distance() -
                   king_edge_table[king_of(other)->square];
    }
}

// Adds `inc` at every square the men of one side and kind attack; sliders
// count the empty squares of each ray and its first occupied square.
template <int KIND, int SIDE, int INC>
inline void count_kind_attacks() {
    constexpr int side = SIDE;
    constexpr int inc = INC;
    int* balance = attack_balance;
    for (const PieceRecord* r = piece_lists[side][KIND]; r->kind != -1; r++) {
        const Square s = r->square;
        if (s == -1) continue;
        if constexpr (KIND == PAWN) {
            const int* steps = DIRECTIONS[side][PAWN];
            pawn_files[side][file_of[s]] |= 1 << rank_of[s];
            balance[s + steps[1]] += inc;
            balance[s + steps[2]] += inc;
        } else if (IS_SLIDER[KIND]) {
#pragma GCC unroll 8
            for (int i = 0; i < STEP_COUNT[KIND]; i++) {
                const int step = DIRECTIONS[WHITE][KIND][i];
                Square q = s + step;
                balance[q] += inc;
                while (board[q] == &EMPTY_SQUARE) {
                    q += step;
                    balance[q] += inc;
                }
            }
        } else {
#pragma GCC unroll 8
            for (int i = 0; i < STEP_COUNT[KIND]; i++)
                balance[s + DIRECTIONS[WHITE][KIND][i]] += inc;
        }
    }
}

// SIDE is the side to move; its attacks count +1, the other's -1.
template <int SIDE>
void count_all_attacks() {
    constexpr int OTHER = 1 - SIDE;
    count_kind_attacks<PAWN, SIDE, 1>();
    count_kind_attacks<PAWN, OTHER, -1>();
    count_kind_attacks<KNIGHT, SIDE, 1>();
    count_kind_attacks<KNIGHT, OTHER, -1>();
    count_kind_attacks<BISHOP, SIDE, 1>();
    count_kind_attacks<BISHOP, OTHER, -1>();
    count_kind_attacks<ROOK, SIDE, 1>();
    count_kind_attacks<ROOK, OTHER, -1>();
    count_kind_attacks<QUEEN, SIDE, 1>();
    count_kind_attacks<QUEEN, OTHER, -1>();
    count_kind_attacks<KING, SIDE, 1>();
    count_kind_attacks<KING, OTHER, -1>();
}

// The board squares whose attack_balance is above 0 and below 0.
void fill_balance_signs() {
    const int* balance = attack_balance;
    uint64_t above = 0, below = 0;
#ifdef __SSE2__
    // A rank is eight neighbouring entries: two compares of four give its bits.
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < 8; row++) {
        const int* rank = balance + SQUARE_OF_INDEX[8 * row];
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rank));
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rank + 4));
        const auto mask = [](__m128i v) { return uint64_t(_mm_movemask_ps(_mm_castsi128_ps(v))); };
        above |= (mask(_mm_cmpgt_epi32(a, zero)) | mask(_mm_cmpgt_epi32(h, zero)) << 4) << 8 * row;
        below |= (mask(_mm_cmplt_epi32(a, zero)) | mask(_mm_cmplt_epi32(h, zero)) << 4) << 8 * row;
    }
#else
    for (int i = 0; i < 64; i++) {
        const int v = balance[SQUARE_OF_INDEX[i]];
        above |= uint64_t(v > 0) << i;
        below |= uint64_t(v < 0) << i;
    }
#endif
    balance_above = above;
    balance_below = below;
}

}  // namespace

void count_attacks() {
    reset_attack_balance();
    std::memset(pawn_files, 0, sizeof pawn_files);
    if (side_to_move == WHITE) {
        count_all_attacks<WHITE>();
    } else {
        count_all_attacks<BLACK>();
    }
    fill_balance_signs();
}

int positional_score() {
    const int side = side_to_move;
    const int other = other_side;
    count_attacks();
    // Both pawn structures first: the piece terms read the enemy's weak flags.
    int pos = eval_pawn_structure(side, other);
    pos -= eval_pawn_structure(other, side);
    pos += eval_pieces(side, other, 0);
    pos -= eval_pieces(other, side, 1);
    return pos;
}

int evaluate() {
    const int side = side_to_move;
    const int other = other_side;
    const HistoryEntry* h = history_top;
    const int material = h->material[side] - h->material[other];
    if (piece_total[WHITE] + piece_total[BLACK] <= 3)
        return clamp_static_score(few_man_score(side, other, material));

    EvalHashEntry& entry = eval_hash[side][h->key.word0 & EVAL_HASH_MASK];
    if (eval_hash_matches(entry, h->key))
        return clamp_static_score(material + eval_hash_score(entry));
    const int pos = positional_score();
    eval_hash_store(entry, h->key, pos);
    return clamp_static_score(material + pos);
}

}  // namespace tarvik
