// Whole-position checks for tests and fuzzers: what make, unmake and set-up
// keep incrementally (board, lists, counters, keys, material) recomputed from
// scratch. Not on any hot path.
#pragma once

#include <cstdint>
#include <string>

#include "position/board.h"

namespace tarvik {

// Empty when the position is consistent, else a description of the first fault.
std::string position_fault();

// Everything make_move may change and unmake_move must restore, by value.
struct PositionSnapshot {
    struct Record {
        int kind, square, moved, has_captured;
        bool operator==(const Record&) const = default;
    };
    PieceRecord* board[BOARD_SIZE];
    Record records[2][6][LIST_SIZE];
    int piece_count[2][6];
    int piece_total[2];
    uint64_t piece_bits[2][6];
    uint64_t side_bits[2];
    int side_to_move, other_side, ep_square, ply, castle_rights;
    HistoryEntry* history_top;
    // The current entry's own fields; saved_ep_square and move_made belong
    // to the next move and are left out.
    PieceRecord* captured;
    PieceRecord* promoted_pawn;
    int old_moved, old_has_captured;
    uint64_t ps_key[2], key[2];
    int material[2];
    int reversible;
    bool operator==(const PositionSnapshot&) const = default;
};

PositionSnapshot take_snapshot();

// Empty when equal, else the first field in which `after` differs from `before`.
std::string snapshot_difference(const PositionSnapshot& before, const PositionSnapshot& after);

}  // namespace tarvik
