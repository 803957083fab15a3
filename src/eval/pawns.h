// Pawn structure of one side: square bonus, doubled, passed, isolated and
// backward pawns, and the weak-pawn flags that the enemy's piece terms read.
#pragma once

#include <cstdint>

#include "position/bitboards.h"

namespace tarvik {

// Both sides' structures by the placement of all pawns, which alone decides
// them. An entry holds both placements in full, so a hit is never another
// placement's; a zeroed entry is the right answer for no pawns at all.
struct PawnCacheEntry {
    uint64_t pawns[2];
    uint64_t weak[2];
    int score[2];
};
constexpr int PAWN_CACHE_BITS = 14;
extern constinit thread_local PawnCacheEntry pawn_cache[1 << PAWN_CACHE_BITS];

inline int pawn_cache_index(uint64_t white, uint64_t black) {
    return int(((white ^ (black * 0x9e3779b97f4a7c15ULL)) * 0xd6e8feb86659fd93ULL) >>
               (64 - PAWN_CACHE_BITS));
}

// Starts loading the entry of the current placement, for the lookup that
// follows the attack counts.
[[gnu::always_inline]] inline void prefetch_pawn_entry() {
    __builtin_prefetch(
        &pawn_cache[pawn_cache_index(piece_bits[WHITE][PAWN], piece_bits[BLACK][PAWN])]);
}

// Scores the pawns of `side` (positive is good for it) and writes
// weak_pawn_flag at each of them and weak_pawn_bits of the side. Needs
// pawn_files of both sides built.
int eval_pawn_structure(int side);

// Both structures, `side`'s minus the other's, with weak_pawn_bits of both
// sides; from a cache by pawn placement, else scored (side first) and kept.
// On a hit weak_pawn_flag is not written.
int pawn_structure_balance(int side);

}  // namespace tarvik
