// Pseudo-legal moves in the engine's fixed order, and the root list.
#pragma once

#include "base/log.h"
#include "position/board.h"

namespace tarvik {

extern constinit thread_local MoveWord* quiet_buffer;  // QUIET_BUFFER_SIZE slots, scratch of one generation
extern constinit thread_local MoveWord* quiet_top;

extern constinit thread_local RootMove* root_list;  // ROOT_LIST_SIZE entries
extern constinit thread_local int root_count;
extern constinit thread_local int root_best;

// Pushes the piece's captures at move_stack_top and its quiet moves at quiet_top.
void gen_piece_moves(int side, PieceRecord* piece);

// Pushes the en-passant captures and castlings of `side` at move_stack_top.
void gen_special_moves(int side, int opp);

// Rebuilds the root list: the legal moves of the side to move in generation
// order. False when they overflow it (ROOT_LIST_SIZE), the list then cut short.
bool try_gen_root_moves();

// try_gen_root_moves, fatal on an overflow.
void gen_root_moves();

// Every pseudo-legal move of SIDE, as gen_all_moves appends it.
template <int SIDE>
void gen_side_moves();

// Appends every pseudo-legal move of `side` at move_stack_top: captures by
// piece, en passant, castling, then the quiet moves by piece.
inline void gen_all_moves(int side) {
    // Each node keeps room for the most moves any position can have.
    if (move_stack_top + MAX_POSITION_MOVES > move_stack_end) fatal_check(4488);
    if (side == WHITE) {
        gen_side_moves<WHITE>();
    } else {
        gen_side_moves<BLACK>();
    }
}

}  // namespace tarvik
