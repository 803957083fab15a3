#include "position/board.h"

namespace tarvik {

PieceRecord EMPTY_SQUARE = {2, -1, 0, -1, 1, 0, nullptr, 0, nullptr, nullptr};
PieceRecord OFF_BOARD = {3, -1, 0, -1, 1, 0, nullptr, 0, nullptr, nullptr};

constinit thread_local PieceRecord* board[BOARD_SIZE];
constinit thread_local PieceRecord piece_lists[2][6][LIST_SIZE]{};
constinit thread_local int piece_count[2][6];
constinit thread_local int piece_total[2];

constinit thread_local int side_to_move = WHITE;
constinit thread_local int other_side = BLACK;
constinit thread_local int ep_square = -1;
constinit thread_local int ply = 0;

int* rank_of;
int* file_of;
const char** square_name;

constinit thread_local HistoryEntry* history_stack;
constinit thread_local HistoryEntry* history_base;
constinit thread_local HistoryEntry* history_top;
constinit thread_local HistoryEntry* history_end;
constinit thread_local const HistoryEntry* search_root = nullptr;

constinit thread_local MoveWord* move_stack;
constinit thread_local MoveWord* move_stack_top;
constinit thread_local MoveWord* move_stack_end;

namespace {

// Visits each earlier occurrence of the current position, nearest first,
// over the unbroken run of reversible moves (a side's own positions lie two
// plies apart), until `stop(entry)` says so; whether it did.
template <class Stop>
inline bool visit_earlier_occurrences(Stop&& stop) {
    const HistoryEntry* cur = history_top;
    const HistoryEntry* e = history_top;
    while (e->reversible && (e - 1)->reversible) {
        e -= 2;
        if (e->key.word0 == cur->key.word0 && e->key.word1 == cur->key.word1 && stop(e))
            return true;
    }
    return false;
}

}  // namespace

int count_repetitions(int limit) {
    int hits = 0;
    visit_earlier_occurrences([&](const HistoryEntry*) { return ++hits >= limit; });
    return hits;
}

bool is_line_repetition(const HistoryEntry* root) {
    int earlier = 0;
    return visit_earlier_occurrences(
        [&](const HistoryEntry* e) { return root == nullptr || e >= root || ++earlier >= 2; });
}

}  // namespace tarvik
