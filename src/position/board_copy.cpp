#include "position/board_copy.h"

#include <algorithm>

#include "position/bitboards.h"
#include "position/keys.h"

namespace tarvik {

namespace {

// A record of `from`'s lists moves to the same place in `to`'s; the
// sentinels and null stay as they are.
PieceRecord* relocate(PieceRecord* r, const BoardPlace& from, const BoardPlace& to) {
    PieceRecord* const first = &from.piece_lists[0][0][0];
    const std::ptrdiff_t i = r - first;
    if (r == nullptr || i < 0 || i >= 2 * 6 * LIST_SIZE) return r;
    return &to.piece_lists[0][0][0] + i;
}

}  // namespace

BoardPlace board_place() {
    return {board,       piece_lists,    piece_count,   piece_total,    &side_to_move,
            &other_side, &ep_square,     &ply,          &castle_rights, piece_bits,
            side_bits,   &history_stack, &history_base, &history_top,   &history_end,
            &move_stack, &move_stack_top};
}

void copy_board(const BoardPlace& from, const BoardPlace& to) {
    std::copy_n(&from.piece_lists[0][0][0], 2 * 6 * LIST_SIZE, &to.piece_lists[0][0][0]);
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            for (PieceRecord& r : to.piece_lists[side][kind]) r.count = &to.piece_count[side][kind];
            to.piece_count[side][kind] = from.piece_count[side][kind];
            to.piece_bits[side][kind] = from.piece_bits[side][kind];
        }
        to.piece_total[side] = from.piece_total[side];
        to.side_bits[side] = from.side_bits[side];
    }
    for (int s = 0; s < BOARD_SIZE; s++) to.board[s] = relocate(from.board[s], from, to);
    *to.side_to_move = *from.side_to_move;
    *to.other_side = *from.other_side;
    *to.ep_square = *from.ep_square;
    *to.ply = *from.ply;
    *to.castle_rights = *from.castle_rights;

    // The history up to the current position, for the repetition test.
    const HistoryEntry* const source = *from.history_stack;
    HistoryEntry* const target = *to.history_stack;
    const std::ptrdiff_t top = *from.history_top - source;
    for (std::ptrdiff_t i = 0; i <= top; i++) {
        target[i] = source[i];
        target[i].captured = relocate(source[i].captured, from, to);
        target[i].promoted_pawn = relocate(source[i].promoted_pawn, from, to);
    }
    *to.history_base = target + (*from.history_base - source);
    *to.history_top = target + top;
    *to.history_end = target + (*from.history_end - source);
    *to.move_stack_top = *to.move_stack;
}

}  // namespace tarvik
