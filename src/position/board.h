// The board model: mailbox squares, piece records and lists, move words and
// the history stack. One global position; every subsystem reads it directly.
#pragma once

#include <cstdint>

namespace tarvik {

// ---- constants ----------------------------------------------------------

using Square = int;
using MoveWord = uint64_t;  // a 32-bit move kept in a 64-bit slot

constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;

constexpr int BOARD_SIZE = 144;  // 12 x 12 mailbox
constexpr int LIST_SIZE = 11;    // records per piece list; at most 10 in use

// Move word layout:
//   bits  0..7   from-square
//   bits  8..15  to-square
//   bits 16..29  flags: exactly one kind flag, plus one PROMO_* on promotions
constexpr MoveWord MOVE_NULL = 0x10000;
constexpr MoveWord MOVE_PROMO_CAPTURE = 0x20000;
constexpr MoveWord MOVE_PROMOTION = 0x40000;
constexpr MoveWord MOVE_CAPTURE = 0x80000;
constexpr MoveWord MOVE_EN_PASSANT = 0x100000;
constexpr MoveWord MOVE_CASTLE_SHORT = 0x200000;
constexpr MoveWord MOVE_CASTLE_LONG = 0x400000;
constexpr MoveWord MOVE_DOUBLE_STEP = 0x800000;
constexpr MoveWord MOVE_QUIET = 0x1000000;
constexpr MoveWord PROMO_KNIGHT = 0x2000000;
constexpr MoveWord PROMO_BISHOP = 0x4000000;
constexpr MoveWord PROMO_ROOK = 0x8000000;
constexpr MoveWord PROMO_QUEEN = 0x10000000;
constexpr MoveWord MOVE_NONE = 0x20000000;

constexpr int move_from(MoveWord m) {
    return int(m & 0xff);
}
constexpr int move_to(MoveWord m) {
    return int((m >> 8) & 0xff);
}
constexpr MoveWord move_flags(MoveWord m) {
    return m & 0xffff0000;
}
constexpr MoveWord make_move_word(int from, int to, MoveWord flags) {
    return MoveWord(from) | flags | (MoveWord(to) << 8);
}

constexpr int PIECE_VALUE[6] = {300, 1050, 1050, 1560, 2940, 6000};
constexpr int IS_SLIDER[6] = {0, 0, 1, 1, 1, 0};
constexpr int PROMOTION_RANK[2] = {7, 0};
constexpr int SEVENTH_RANK[2] = {6, 1};
constexpr const char* SIDE_NAME[2] = {"white ", "black "};

// Step lists per side and kind, each ended by 0. Black's lists (pawn aside)
// are White's reversed; the order is the generation and attack-search order.
inline constexpr int DIRECTIONS[2][6][9] = {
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

// Board index (a8 = 0 .. h1 = 63) to Square.
constexpr int SQUARE_OF_INDEX[64] = {
    26, 27, 28,  29,  30,  31,  32,  33,  38,  39,  40,  41,  42,  43,  44,  45,
    50, 51, 52,  53,  54,  55,  56,  57,  62,  63,  64,  65,  66,  67,  68,  69,
    74, 75, 76,  77,  78,  79,  80,  81,  86,  87,  88,  89,  90,  91,  92,  93,
    98, 99, 100, 101, 102, 103, 104, 105, 110, 111, 112, 113, 114, 115, 116, 117};

// Whether `s` is one of the 64 playable squares; any int may be asked.
constexpr bool on_board(int s) {
    return s >= 26 && s <= 117 && s % 12 >= 2 && s % 12 <= 9;
}

// Squares by name, for readable tables and tests.
constexpr Square square_at(int file, int rank) {
    return 12 * (10 - rank) + 2 + file;
}
constexpr Square SQ_A1 = square_at(0, 1), SQ_B1 = square_at(1, 1), SQ_C1 = square_at(2, 1),
                 SQ_D1 = square_at(3, 1), SQ_E1 = square_at(4, 1), SQ_F1 = square_at(5, 1),
                 SQ_G1 = square_at(6, 1), SQ_H1 = square_at(7, 1);
constexpr Square SQ_A8 = square_at(0, 8), SQ_B8 = square_at(1, 8), SQ_C8 = square_at(2, 8),
                 SQ_D8 = square_at(3, 8), SQ_E8 = square_at(4, 8), SQ_F8 = square_at(5, 8),
                 SQ_G8 = square_at(6, 8), SQ_H8 = square_at(7, 8);

// Sizes of the buffers allocated at start-up. A side can have at most 41 men
// under the set-up rules (8 pawns, 10 of a kind); no position of them has more
// than MAX_POSITION_MOVES pseudo-legal moves, so that much room per node is kept.
constexpr int MAX_POSITION_MOVES = 1024;
constexpr int QUIET_BUFFER_SIZE = MAX_POSITION_MOVES;
constexpr int MOVE_STACK_SIZE = 256 * 1024;
constexpr int HISTORY_SIZE = 12800;  // entry 0 is the guard
constexpr int ROOT_LIST_SIZE = 256;

// ---- types --------------------------------------------------------------

struct PositionKey {
    uint64_t word0;
    uint64_t word1;
};

struct PieceRecord {
    int color;         // WHITE, BLACK; 2 and 3 in the sentinels
    int kind;          // PAWN..KING; -1 for a free slot
    int value;         // PIECE_VALUE of the list's kind
    int square;        // -1 while off the board
    int moved;         // 0 while unmoved since set-up
    int has_captured;  // 1 once it made a plain capture
    PositionKey* keys;
    int slider;
    const int* directions;
    int* count;
};

struct HistoryEntry {
    PieceRecord* captured;
    PieceRecord* promoted_pawn;
    int old_moved;
    int old_has_captured;
    PositionKey ps_key;
    PositionKey key;
    int material[2];
    int reversible;
    int saved_ep_square;
    MoveWord move_made;
};

struct RootMove {
    MoveWord move;
    int score;
};

// ---- globals ------------------------------------------------------------

extern PieceRecord EMPTY_SQUARE;
extern PieceRecord OFF_BOARD;

extern constinit thread_local PieceRecord* board[BOARD_SIZE];
extern constinit thread_local PieceRecord piece_lists[2][6][LIST_SIZE];
extern constinit thread_local int piece_count[2][6];
extern constinit thread_local int piece_total[2];

extern constinit thread_local int side_to_move;
extern constinit thread_local int other_side;
extern constinit thread_local int ep_square;
extern constinit thread_local int ply;

extern int* rank_of;              // 144 entries, -1 off the board
extern int* file_of;              // 144 entries, -1 off the board
extern const char** square_name;  // 144 entries, "??" off the board

extern constinit thread_local HistoryEntry* history_stack;  // HISTORY_SIZE entries
extern constinit thread_local HistoryEntry* history_base;   // entry 1, the set-up position
extern constinit thread_local HistoryEntry* history_top;    // the current position
extern constinit thread_local HistoryEntry* history_end;    // one past the last entry
// The position a search started from; nullptr outside a search.
extern constinit thread_local const HistoryEntry* search_root;

// The move stack is shared by all plies; set-up empties it with the position.
extern constinit thread_local MoveWord* move_stack;  // MOVE_STACK_SIZE slots
extern constinit thread_local MoveWord* move_stack_top;
extern constinit thread_local MoveWord* move_stack_end;

// ---- functions ----------------------------------------------------------

inline PieceRecord* king_of(int side) {
    return &piece_lists[side][KING][0];
}

// Whether a board entry holds a piece of SIDE whose kind lies in FIRST..LAST.
// The board points only at records standing in their own list, whose side and
// kind are the list's, so the record's address answers without reading it; the
// lists of a side lie in kind order, so a run of kinds is one range, and the
// sentinels lie outside every range.
template <int SIDE, int FIRST, int LAST = FIRST>
inline bool is_piece_of(const PieceRecord* r) {
    return uintptr_t(r) - uintptr_t(&piece_lists[SIDE][FIRST][0]) <
           (LAST - FIRST + 1) * sizeof piece_lists[SIDE][FIRST];
}

// Whether a board entry holds any piece of SIDE.
template <int SIDE>
inline bool is_side_piece(const PieceRecord* r) {
    return is_piece_of<SIDE, PAWN, KING>(r);
}

// Walks back over the unbroken run of reversible moves and counts positions
// with the current key and side to move; stops after `limit` hits.
int count_repetitions(int limit);
inline bool is_repetition() {
    return count_repetitions(1) > 0;
}

// Whether the current position is a draw by repetition for a line that
// starts at `root`: a position from `root` on counts at its first repeat, one
// from the game before it only once it stood there twice (a single earlier
// occurrence is no draw yet). With no root every repeat counts.
bool is_line_repetition(const HistoryEntry* root);

}  // namespace tarvik
