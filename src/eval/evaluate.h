// The static score of the current position, with its evaluation hash.
#pragma once

#include <cstdint>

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

struct EvalHashEntry {
    int32_t score;  // positional part for the side to move; EVAL_HASH_EMPTY when unused
    uint64_t key_word0;
    uint64_t key_word1;
};
static_assert(sizeof(EvalHashEntry) == 24);

// ---- globals ------------------------------------------------------------

// By side to move, EVAL_HASH_SIZE entries each, indexed by the low 20 bits
// of key word 0; a new result always replaces the old one.
extern EvalHashEntry* eval_hash[2];

// ---- functions ----------------------------------------------------------

// Score of the current position for the side to move: few-man rules, else
// material plus the positional part, from the hash or computed and stored;
// clamped to +-STATIC_SCORE_LIMIT.
int evaluate();

// Resets and fills attack_balance and pawn_files for the current position.
void count_attacks();

// The positional part of a full evaluation (no few-man rules, no hash):
// attack counting, then both sides' pawn structure, then both sides' pieces.
int positional_score();

}  // namespace tarvik
