#include "position/board.h"

namespace tarvik {

PieceRecord EMPTY_SQUARE = {2, -1, 0, -1, 1, 0, nullptr, 0, nullptr, nullptr};
PieceRecord OFF_BOARD = {3, -1, 0, -1, 1, 0, nullptr, 0, nullptr, nullptr};

PieceRecord* board[BOARD_SIZE];
PieceRecord piece_lists[2][6][LIST_SIZE];
int piece_count[2][6];
int piece_total[2];

int side_to_move = WHITE;
int other_side = BLACK;
int ep_square = -1;
int ply = 0;

int* rank_of;
int* file_of;
const char** square_name;

HistoryEntry* history_stack;
HistoryEntry* history_base;
HistoryEntry* history_top;
HistoryEntry* history_end;

MoveWord* move_stack;
MoveWord* move_stack_top;
MoveWord* move_stack_end;

int count_repetitions(int limit) {
    const HistoryEntry* cur = history_top;
    const HistoryEntry* e = history_top;
    int hits = 0;
    while (e->reversible && (e - 1)->reversible) {
        e -= 2;
        if (e->key.word0 == cur->key.word0 && e->key.word1 == cur->key.word1) {
            if (++hits >= limit) break;
        }
    }
    return hits;
}

}  // namespace tarvik
