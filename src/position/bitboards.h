// Occupancy sets kept beside the mailbox: one 64-bit set per side and kind,
// bit i for board index i (a8 = bit 0 .. h1 = bit 63). The board and the
// piece lists stay the source of truth; make and unmake keep the sets in step
// with them, so that yes/no questions and counts need no walk of the board.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

// ---- constants ----------------------------------------------------------

// Board index of each Square; 64 for border squares, whose bit is 0.
struct SquareIndexTable {
    int8_t index[BOARD_SIZE];
    uint64_t bit[BOARD_SIZE];
};

constexpr SquareIndexTable make_square_index_table() {
    SquareIndexTable t{};
    for (int s = 0; s < BOARD_SIZE; s++) t.index[s] = 64;
    for (int i = 0; i < 64; i++) {
        t.index[SQUARE_OF_INDEX[i]] = int8_t(i);
        t.bit[SQUARE_OF_INDEX[i]] = uint64_t(1) << i;
    }
    return t;
}
inline constexpr SquareIndexTable SQUARE_INDEX = make_square_index_table();

inline constexpr int index_of(Square s) {
    return SQUARE_INDEX.index[s];
}
inline constexpr uint64_t square_bit(Square s) {
    return SQUARE_INDEX.bit[s];
}

// The a-file and the h-file.
constexpr uint64_t FILE_A_BITS = 0x0101010101010101ULL;
constexpr uint64_t FILE_H_BITS = FILE_A_BITS << 7;

// ---- globals ------------------------------------------------------------

extern constinit thread_local uint64_t piece_bits[2][6];  // by side and kind
extern constinit thread_local uint64_t side_bits[2];      // every man of a side

// ---- functions ----------------------------------------------------------

inline uint64_t occupied_bits() {
    return side_bits[WHITE] | side_bits[BLACK];
}

// Adds or removes the man of `side` and `kind` on the squares in `bits`.
inline void toggle_bits(int side, int kind, uint64_t bits) {
    piece_bits[side][kind] ^= bits;
    side_bits[side] ^= bits;
}

// Sets every set from the piece lists (set-up).
void rebuild_bitboards();

}  // namespace tarvik
