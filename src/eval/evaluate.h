// The static score of the current position, with its evaluation hash.
#pragma once

#include <cstdint>

namespace tarvik {

constexpr int EVAL_HASH_EMPTY = 32000;
constexpr int EVAL_HASH_SIZE = 1 << 20;
constexpr uint64_t EVAL_HASH_MASK = EVAL_HASH_SIZE - 1;

struct EvalHashEntry {
    int32_t score;  // positional part for the side to move; EVAL_HASH_EMPTY when unused
    uint64_t key_word0;
    uint64_t key_word1;
};

extern EvalHashEntry* eval_hash[2];  // by side to move

// Score of the current position for the side to move.
int evaluate();

}  // namespace tarvik
