// One thread's copy of another thread's position: each search thread has a
// position of its own (thread_local), and a helper starts from the main one.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

// The addresses of one thread's position, taken by board_place() in that
// thread, so that another thread can copy into or out of it.
struct BoardPlace {
    PieceRecord** board;
    PieceRecord (*piece_lists)[6][LIST_SIZE];
    int (*piece_count)[6];
    int* piece_total;
    int* side_to_move;
    int* other_side;
    int* ep_square;
    int* ply;
    int* castle_rights;
    uint64_t (*piece_bits)[6];
    uint64_t* side_bits;
    HistoryEntry** history_stack;
    HistoryEntry** history_base;
    HistoryEntry** history_top;
    HistoryEntry** history_end;
    MoveWord** move_stack;
    MoveWord** move_stack_top;
};

// The calling thread's position.
BoardPlace board_place();

// Copies the position at `from`, with its game history, into `to`, whose
// history stack must be as long; `to`'s move stack is emptied. Neither thread
// may move meanwhile.
void copy_board(const BoardPlace& from, const BoardPlace& to);

}  // namespace tarvik
