// Shared by the search tests: transposition-table entries planted and read
// back for the current position.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/trans_table.h"

namespace tarvik::test {

// Writes an entry for the current position, as a search would store it.
inline void plant_entry(int depth, uint64_t bound, int score, int move_index) {
    TTEntry* e = tt_slot();
    e->move_index = move_index;
    e->hint = uint32_t(MOVE_NONE);
    e->score = score;
    e->key_word1 = history_top->key.word1;
    e->control = uint64_t(depth) | (history_top->key.word0 & TT_KEY_BITS) | bound;
}

// The entry of the current position, or null when its slot is empty or holds
// another position.
inline const TTEntry* own_entry() {
    const TTEntry* e = tt_slot();
    const PositionKey& key = history_top->key;
    if ((e->control & TT_EMPTY) || e->key_word1 != key.word1 ||
        ((e->control ^ key.word0) & TT_KEY_BITS))
        return nullptr;
    return e;
}

}  // namespace tarvik::test
