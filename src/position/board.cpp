#include "position/board.h"

namespace tarvik {

const int DIRECTIONS[2][6][9] = {
    {
        {-12, -13, -11, 0},
        {-25, -23, -14, -10, 10, 14, 23, 25, 0},
        {-13, -11, 11, 13, 0},
        {-12, -1, 1, 12, 0},
        {-13, -12, -11, -1, 1, 11, 12, 13, 0},
        {-13, -12, -11, -1, 1, 11, 12, 13, 0},
    },
    {
        {12, 11, 13, 0},
        {25, 23, 14, 10, -10, -14, -23, -25, 0},
        {13, 11, -11, -13, 0},
        {12, 1, -1, -12, 0},
        {13, 12, 11, 1, -1, -11, -12, -13, 0},
        {13, 12, 11, 1, -1, -11, -12, -13, 0},
    },
};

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
