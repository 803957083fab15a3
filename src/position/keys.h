// Position keys: 128-bit Zobrist keys from a fixed lagged-Fibonacci generator.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

extern const uint64_t KEY_SEEDS[55];

extern PositionKey* piece_keys[12];  // side * 6 + kind, 144 entries each
extern PositionKey* ep_keys;         // by the square of a pawn that may capture en passant
extern PositionKey* castle_keys;     // by the rook's home square

// The XOR of the castle_keys components of each set of rights, indexed by
// K 1, Q 2, k 4, q 8; filled from castle_keys, so that hash_adjust adds its
// castling terms with one look-up and no branches.
extern PositionKey castle_sets[16];

// Next output of the generator (lags 24 and 55).
uint64_t key_random();

// Allocates and fills the 14 key tables, 1792 draws in a fixed order.
void init_position_keys();

// The castling rights as the key counts them, K 1, Q 2, k 4, q 8: a right
// is there when the records on the king's and the rook's home squares both
// have `moved` 0. make_move and unmake_move keep it, and recompute it only
// after a move that touches one of the six squares; set-up computes it.
extern constinit thread_local int castle_rights;

// The six squares whose records decide castle_rights, by Square.
struct CastleSquareTable {
    bool touches[BOARD_SIZE];
};
constexpr CastleSquareTable make_castle_square_table() {
    CastleSquareTable t{};
    constexpr Square SQUARES[6] = {SQ_E1, SQ_H1, SQ_A1, SQ_E8, SQ_H8, SQ_A8};
    for (Square s : SQUARES) t.touches[s] = true;
    return t;
}
inline constexpr CastleSquareTable CASTLE_SQUARES_OF_KEY = make_castle_square_table();

// castle_rights read from the `moved` flags of the records on the six squares.
inline int castle_rights_on_board() {
    const int white = board[SQ_E1]->moved == 0;
    const int black = board[SQ_E8]->moved == 0;
    return (white & (board[SQ_H1]->moved == 0)) | (white & (board[SQ_A1]->moved == 0)) << 1 |
           (black & (board[SQ_H8]->moved == 0)) << 2 | (black & (board[SQ_A8]->moved == 0)) << 3;
}

// Adds the en-passant and castling components to `key`; `side` is the side
// to move in the position the key belongs to, and castle_rights must be that
// position's.
[[gnu::always_inline]] inline void hash_adjust(int side, PositionKey& key) {
    if (ep_square != -1) {
        const PieceRecord* left = board[ep_square - 1];
        if (left->color == side && left->kind == PAWN) {
            key.word0 ^= ep_keys[ep_square - 1].word0;
            key.word1 ^= ep_keys[ep_square - 1].word1;
        }
        const PieceRecord* right = board[ep_square + 1];
        if (right->color == side && right->kind == PAWN) {
            key.word0 ^= ep_keys[ep_square + 1].word0;
            key.word1 ^= ep_keys[ep_square + 1].word1;
        }
    }
    key.word0 ^= castle_sets[castle_rights].word0;
    key.word1 ^= castle_sets[castle_rights].word1;
}

}  // namespace tarvik
