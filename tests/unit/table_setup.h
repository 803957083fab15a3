// Shared by the search tests: transposition-table entries planted and read
// back for the current position.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/trans_table.h"

namespace tarvik::test {

// Writes an entry for the current position, as a search would store it.
inline void plant_entry(int depth, uint64_t bound, int score, int move_index,
                        MoveWord hint = MOVE_NONE) {
    const PositionKey& key = history_top->key;
    tt_write(tt_slot(), key, uint64_t(depth) | (key.word0 & TT_KEY_BITS) | bound, move_index, score,
             uint32_t(hint));
}

// The entry of the current position, or null when its slot is empty or holds
// another position.
inline const TTEntry* own_entry() {
    TTEntry seen;
    return tt_read(tt_slot(), history_top->key, seen) ? tt_slot() : nullptr;
}

}  // namespace tarvik::test
