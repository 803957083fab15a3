#include "eval/evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/log.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/scratch.h"
#include "eval/tables.h"
#include "movegen/attack.h"
#include "position/bitboards.h"
#include "position/board.h"

namespace tarvik {

EvalHashEntry* eval_hash[2];
constinit thread_local EvalScratch eval_scratch{};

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

// One side's attack counts per board square, bit-sliced: bit i of plane j is
// bit j of the count at board index i. No square is attacked more than 19
// times (one slider per direction, eight knights, two pawns, the king), so
// five planes hold every count.
struct AttackCounts {
    uint64_t plane[5] = {};
};

// Adds one attack on every square of `set`.
inline void add_attacks(AttackCounts& c, uint64_t set) {
#pragma GCC unroll 5
    for (int j = 0; j < 5; j++) {
        const uint64_t carry = c.plane[j] & set;
        c.plane[j] ^= set;
        set = carry;
    }
}

// The reach of each slider of KIND on the squares of `men`, kept in
// eval_scratch.slider_seen for the piece terms and added to the counts.
template <int KIND>
inline void add_slider_attacks(AttackCounts& c, uint64_t men, uint64_t occupied) {
    for (; men; men &= men - 1) {
        const int i = std::countr_zero(men);
        eval_scratch.slider_seen[i] = slider_reach<KIND>(i, occupied);
        add_attacks(c, eval_scratch.slider_seen[i]);
    }
}

// The attacks of SIDE's men: each pawn's two diagonal squares ahead, each
// knight's and the king's jumps, and each slider's squares up to and
// including the first man of every ray.
template <int SIDE>
AttackCounts side_attack_counts(uint64_t occupied) {
    AttackCounts c;
    const uint64_t* men = piece_bits[SIDE];
    const uint64_t pawns = men[PAWN];
    // Bit 0 is a8: White's pawns attack towards lower indices.
    if constexpr (SIDE == WHITE) {
        add_attacks(c, (pawns & ~FILE_A_BITS) >> 9);
        add_attacks(c, (pawns & ~FILE_H_BITS) >> 7);
    } else {
        add_attacks(c, (pawns & ~FILE_A_BITS) << 7);
        add_attacks(c, (pawns & ~FILE_H_BITS) << 9);
    }
    for (uint64_t b = men[KNIGHT]; b; b &= b - 1)
        add_attacks(c, ATTACK_TABLES.knight[std::countr_zero(b)]);
    add_slider_attacks<BISHOP>(c, men[BISHOP], occupied);
    add_slider_attacks<ROOK>(c, men[ROOK], occupied);
    add_slider_attacks<QUEEN>(c, men[QUEEN], occupied);
    add_attacks(c, ATTACK_TABLES.king[std::countr_zero(men[KING])]);
    return c;
}

// By a rank's byte of one plane: the byte k of the result is bit k of it.
struct SpreadTable {
    uint64_t bytes[256];
};
constexpr SpreadTable make_spread_table() {
    SpreadTable t{};
    for (int b = 0; b < 256; b++) {
        for (int k = 0; k < 8; k++) t.bytes[b] |= uint64_t((b >> k) & 1) << 8 * k;
    }
    return t;
}
constexpr SpreadTable SPREAD = make_spread_table();

// The counts of one rank (row 0 is rank 8), one byte per file.
inline uint64_t rank_counts(const AttackCounts& c, int row) {
    uint64_t bytes = 0;
#pragma GCC unroll 5
    for (int j = 0; j < 5; j++) bytes += SPREAD.bytes[(c.plane[j] >> 8 * row) & 0xff] << j;
    return bytes;
}

// Both sides' counts of the last count_attacks, the side to move's first.
constinit thread_local AttackCounts last_counts[2]{};

// The squares where the count `a` exceeds `b` and where `b` exceeds `a`,
// compared plane by plane from the highest.
inline void compare_counts(const AttackCounts& a, const AttackCounts& b, uint64_t& above,
                           uint64_t& below) {
    uint64_t greater = 0, less = 0, equal = ~uint64_t(0);
#pragma GCC unroll 5
    for (int j = 4; j >= 0; j--) {
        greater |= equal & a.plane[j] & ~b.plane[j];
        less |= equal & b.plane[j] & ~a.plane[j];
        equal &= ~(a.plane[j] ^ b.plane[j]);
    }
    above = greater;
    below = less;
}

// The board set mirrored in its diagonal from a8 to h1: bit 8 * r + f goes
// to bit 8 * f + r, by three swaps of blocks.
inline uint64_t transpose(uint64_t x) {
    uint64_t t = 0x0f0f0f0f00000000ULL & (x ^ (x << 28));
    x ^= t ^ (t >> 28);
    t = 0x3333000033330000ULL & (x ^ (x << 14));
    x ^= t ^ (t >> 14);
    t = 0x5500550055005500ULL & (x ^ (x << 7));
    x ^= t ^ (t >> 7);
    return x;
}

// The rank masks of each side's pawns, file by file: with the ranks turned
// round (rank 1 lowest) and the set transposed, byte f holds file f.
void fill_pawn_files() {
    for (int side = WHITE; side <= BLACK; side++) {
        const uint64_t files = transpose(__builtin_bswap64(piece_bits[side][PAWN]));
#pragma GCC unroll 8
        for (int f = 0; f < 8; f++) eval_scratch.pawn_files[side][f] = uint8_t(files >> 8 * f);
    }
}

}  // namespace

void count_attacks() {
    fill_pawn_files();
    const uint64_t occupied = occupied_bits();
    const int side = side_to_move;
    if (side == WHITE) {
        last_counts[0] = side_attack_counts<WHITE>(occupied);
        last_counts[1] = side_attack_counts<BLACK>(occupied);
    } else {
        last_counts[0] = side_attack_counts<BLACK>(occupied);
        last_counts[1] = side_attack_counts<WHITE>(occupied);
    }
    compare_counts(last_counts[0], last_counts[1], eval_scratch.balance_above,
                   eval_scratch.balance_below);
}

void store_attack_balance() {
    reset_attack_balance();
    for (int row = 0; row < 8; row++) {
        int* rank = attack_balance + SQUARE_OF_INDEX[8 * row];
        const uint64_t mine = rank_counts(last_counts[0], row);
        const uint64_t theirs = rank_counts(last_counts[1], row);
        for (int f = 0; f < 8; f++)
            rank[f] = int((mine >> 8 * f) & 0xff) - int((theirs >> 8 * f) & 0xff);
    }
}

int positional_score() {
    const int side = side_to_move;
    const int other = other_side;
    // The pawn entry loads while the attacks are counted.
    prefetch_pawn_entry();
    count_attacks();
    // Both pawn structures first: the piece terms read the enemy's weak pawns.
    int pos = pawn_structure_balance(side);
    pos += eval_pieces(side, other, 0);
    pos -= eval_pieces(other, side, 1);
    return pos;
}

void clear_eval_hash_tables() {
    for (int side = WHITE; side <= BLACK; side++) {
        for (int i = 0; i < EVAL_HASH_SIZE; i++) eval_hash_clear(eval_hash[side][i]);
    }
    std::fill(std::begin(pawn_cache), std::end(pawn_cache), PawnCacheEntry{});
}

int evaluate() {
    const int side = side_to_move;
    const int other = other_side;
    const HistoryEntry* h = history_top;
    const int material = h->material[side] - h->material[other];
    if (piece_total[WHITE] + piece_total[BLACK] <= 3)
        return clamp_static_score(few_man_score(side, other, material));

    EvalHashEntry& entry = eval_hash[side][h->key.word0 & EVAL_HASH_MASK];
    const EvalHashEntry seen = eval_hash_load(entry);
    if (eval_hash_matches(seen, h->key))
        return clamp_static_score(material + eval_hash_score(seen));
    const int pos = positional_score();
    eval_hash_store(entry, h->key, pos);
    return clamp_static_score(material + pos);
}

}  // namespace tarvik
