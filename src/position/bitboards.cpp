#include "position/bitboards.h"

namespace tarvik {

constinit thread_local uint64_t piece_bits[2][6];
constinit thread_local uint64_t side_bits[2];

void rebuild_bitboards() {
    for (int side = WHITE; side <= BLACK; side++) {
        side_bits[side] = 0;
        for (int kind = PAWN; kind <= KING; kind++) {
            piece_bits[side][kind] = 0;
            for (const PieceRecord* r = piece_lists[side][kind]; r->kind != -1; r++) {
                if (r->square != -1) toggle_bits(side, kind, square_bit(r->square));
            }
        }
    }
}

}  // namespace tarvik
