// The static score of the current position, with its evaluation hash.
#pragma once

#include <cstdint>

#include "base/assert.h"
#include "base/relaxed.h"
#include "position/board.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

constexpr int EVAL_HASH_EMPTY = 32000;
constexpr int EVAL_HASH_SIZE = 1 << 20;
constexpr uint64_t EVAL_HASH_MASK = EVAL_HASH_SIZE - 1;

// A lone rook or queen against a lone king scores this far above material.
constexpr int LONE_MAJOR_BONUS = 20000;

// No static score passes this bound, so that only a found mate scores beyond
// the search's mate threshold (one above it), however much material is on
// the board.
constexpr int STATIC_SCORE_LIMIT = 25999;

// ---- helpers ------------------------------------------------------------

constexpr int clamp_static_score(int score) {
    return score > STATIC_SCORE_LIMIT    ? STATIC_SCORE_LIMIT
           : score < -STATIC_SCORE_LIMIT ? -STATIC_SCORE_LIMIT
                                         : score;
}

// ---- types --------------------------------------------------------------

// One entry in 16 bytes, the whole 128-bit key still compared: the index
// stands for bits 0..19 of key word 0, so `check` keeps bits 20..63 of word 0
// and puts the score in the freed low 20 bits, in two's complement. A
// positional part stays far inside 20 bits (every term of a man is a few
// hundred units at most, and 2 x 41 men fall short of 2^19 by a wide margin).
// The search threads share the tables, so word 1 is kept XOR `check`: an
// entry whose two words come from two stores does not match.
//   key_word1  word 1 of the key ^ check
//   check      bits 20..63: bits 20..63 of key word 0
//              bits  0..19: score; EVAL_HASH_EMPTY when unused
struct EvalHashEntry {
    uint64_t key_word1;
    uint64_t check;
};
static_assert(sizeof(EvalHashEntry) == 16);

// ---- globals ------------------------------------------------------------

// By side to move, EVAL_HASH_SIZE entries each, indexed by the low 20 bits
// of key word 0; a new result always replaces the old one.
extern EvalHashEntry* eval_hash[2];

// ---- functions ----------------------------------------------------------

constexpr uint64_t EVAL_HASH_SCORE_BITS = EVAL_HASH_MASK;

// The stored score of an entry (EVAL_HASH_EMPTY when unused).
inline int eval_hash_score(const EvalHashEntry& e) {
    return int(int64_t(e.check << 44) >> 44);
}

// Marks an entry unused; the key bits of an unused entry are never compared.
inline void eval_hash_clear(EvalHashEntry& e) {
    relaxed_store(e.check, uint64_t(EVAL_HASH_EMPTY));
}

// The two words of a shared entry, each read whole.
inline EvalHashEntry eval_hash_load(const EvalHashEntry& e) {
    return {relaxed_load(e.key_word1), relaxed_load(e.check)};
}

// Stores `score` for the position with `key`.
inline void eval_hash_store(EvalHashEntry& e, const PositionKey& key, int score) {
    TARVIK_ASSERT(score >= -(1 << 19) && score < (1 << 19) && score != EVAL_HASH_EMPTY);
    const uint64_t check =
        (key.word0 & ~EVAL_HASH_SCORE_BITS) | (uint64_t(uint32_t(score)) & EVAL_HASH_SCORE_BITS);
    relaxed_store(e.key_word1, key.word1 ^ check);
    relaxed_store(e.check, check);
}

// Whether the entry (a copy that eval_hash_load made of a shared one) is in
// use and holds the position with `key`.
inline bool eval_hash_matches(const EvalHashEntry& e, const PositionKey& key) {
    return ((e.check ^ key.word0) & ~EVAL_HASH_SCORE_BITS) == 0 &&
           (e.key_word1 ^ e.check) == key.word1 &&
           (e.check & EVAL_HASH_SCORE_BITS) != EVAL_HASH_EMPTY;
}

// Marks every entry of both sides' evaluation hash tables and of the pawn
// cache empty.
void clear_eval_hash_tables();

// Score of the current position for the side to move: few-man rules, else
// material plus the positional part, from the hash or computed and stored;
// clamped to +-STATIC_SCORE_LIMIT.
int evaluate();

// Counts both sides' attacks on every board square and fills the sign sets
// of the attack balance and pawn_files for the current position. The counts
// themselves stay in bit-sliced form: the terms ask only which side attacks
// a square more often.
void count_attacks();

// Writes the last count_attacks's balance into attack_balance, square by
// square, for looking at the counts themselves; the evaluation reads the
// sign sets only.
void store_attack_balance();

// The positional part of a full evaluation (no few-man rules, no hash):
// attack counting, then both sides' pawn structure, then both sides' pieces.
int positional_score();

}  // namespace tarvik
