// Fixed lines of the mailbox board: the step from one square towards another,
// for ordering attackers by direction and for finding men that cannot be
// pinned, without walking the board.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace tarvik {

struct BoardLines {
    // The queen step from one square towards another on its rank, file or
    // diagonal (±1, ±12 along lines, ±11, ±13 along diagonals); 0 otherwise.
    int8_t step[BOARD_SIZE][BOARD_SIZE];
};

constexpr BoardLines make_board_lines() {
    BoardLines lines{};
    constexpr int QUEEN_STEPS[8] = {-13, -12, -11, -1, 1, 11, 12, 13};
    for (int from = 0; from < BOARD_SIZE; from++) {
        if (!on_board(from)) continue;
        for (int e : QUEEN_STEPS) {
            for (int t = from + e; on_board(t); t += e) lines.step[from][t] = int8_t(e);
        }
    }
    return lines;
}

inline constexpr BoardLines BOARD_LINES = make_board_lines();

constexpr bool is_diagonal_step(int e) {
    return e == 11 || e == -11 || e == 13 || e == -13;
}

// Whether `move` can leave its own king attacked when that king, on
// `king_square`, is not in check now: a king move, castling or en passant,
// or a man that shares a line with its king and may be pinned. Any other
// move opens no line to the king and is legal.
inline bool may_expose_king(MoveWord move, Square king_square) {
    if (move & (MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG | MOVE_EN_PASSANT)) return true;
    const Square from = move_from(move);
    return from == king_square || BOARD_LINES.step[king_square][from] != 0;
}

}  // namespace tarvik
