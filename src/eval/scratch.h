// What one full evaluation works out for the current position and reads back
// in its later terms. Filled anew by every evaluation before it is read, so
// nothing is cleared between calls.
#pragma once

#include <cstdint>

namespace tarvik {

struct EvalScratch {
    // The board squares (bit i for board index i) where the side to move
    // attacks more often than the other side, and less often; count_attacks
    // fills them.
    uint64_t balance_above;
    uint64_t balance_below;
    // By board index of a bishop, rook or queen: the squares it reaches, up
    // to and including the first man of each ray; count_attacks fills it,
    // and the piece terms read it for the same position.
    uint64_t slider_seen[64];
    // By side and file: the rank mask of that side's pawns on the file;
    // count_attacks fills it.
    uint8_t pawn_files[2][8];
    // By side: the pawns scored isolated or backward, as board sets, which
    // the enemy's piece terms read; the pawn structure fills it.
    uint64_t weak_pawn_bits[2];
};

// The evaluation's one instance (evaluate.cpp).
extern constinit thread_local EvalScratch eval_scratch;

}  // namespace tarvik
