// The transposition tables and the processor-time test shared by the searches.
#pragma once

#include <cstdint>

namespace tarvik {

constexpr int SCORE_MATE = 28000;
constexpr int SCORE_INF = 30000;
constexpr int SCORE_TIMEOUT = 32000;
constexpr int MATE_THRESHOLD = 26000;

constexpr int TT_SIZE = 524288;
constexpr uint64_t TT_INDEX_MASK = 0x7ffff;

// control word:
//   bits  0..13  depth searched (TT_DEPTH)
//   bit   14     TT_EMPTY, only in never-used entries
//   bit   15     TT_LOWER   bit 16  TT_UPPER   bit 17  TT_EXACT
//   bits 18..63  bits 18..63 of key word 0 (TT_KEY_BITS)
constexpr uint64_t TT_DEPTH = 0x3fff;
constexpr uint64_t TT_EMPTY = 0x4000;
constexpr uint64_t TT_LOWER = 0x8000;
constexpr uint64_t TT_UPPER = 0x10000;
constexpr uint64_t TT_EXACT = 0x20000;
constexpr uint64_t TT_KEY_BITS = 0xfffffffffffc0000ULL;

struct TTEntry {
    int32_t move_index;  // place of the best move in the node's list; -1 none
    int32_t score;       // for the side to move at the node
    uint64_t control;
    uint64_t key_word1;
};
static_assert(sizeof(TTEntry) == 24);

extern TTEntry* trans_table[2];  // by side to move

constexpr long CLOCK_STEP = 100000;
constexpr double CLOCK_TICKS_PER_SECOND = 1000000.0;

extern long last_clock;
extern double cpu_elapsed;
extern int time_limit;  // seconds of processor time
extern int64_t node_count;
extern int64_t gen_count;

}  // namespace tarvik
