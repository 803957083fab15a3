#include "search/trans_table.h"

#include "base/alloc.h"

namespace tarvik {

TTEntry* trans_table[2];
uint64_t tt_size = TT_DEFAULT_SIZE;
uint64_t tt_index_mask = TT_DEFAULT_SIZE - 1;

void alloc_trans_tables(uint64_t entries, unsigned long line_white, unsigned long line_black) {
    trans_table[WHITE] = alloc_hash_table<TTEntry>(entries, line_white);
    trans_table[BLACK] = alloc_hash_table<TTEntry>(entries, line_black);
    tt_size = entries;
    tt_index_mask = entries - 1;
}

bool resize_trans_tables(uint64_t entries) {
    const std::size_t bytes = entries * sizeof(TTEntry);
    TTEntry* white = static_cast<TTEntry*>(try_alloc_huge_pages(bytes));
    TTEntry* black =
        white != nullptr ? static_cast<TTEntry*>(try_alloc_huge_pages(bytes)) : nullptr;
    if (black == nullptr) {
        free_huge_pages(white, bytes);
        return false;
    }
    for (TTEntry* old : trans_table) free_huge_pages(old, tt_size * sizeof(TTEntry));
    trans_table[WHITE] = white;
    trans_table[BLACK] = black;
    tt_size = entries;
    tt_index_mask = entries - 1;
    clear_trans_tables();
    return true;
}

void clear_trans_tables() {
    for (int side = WHITE; side <= BLACK; side++) {
        for (uint64_t i = 0; i < tt_size; i++) {
            trans_table[side][i].control = TT_EMPTY;
            trans_table[side][i].hint = uint32_t(MOVE_NONE);
        }
    }
}

int tt_fill_permille() {
    int used = 0;
    for (int side = WHITE; side <= BLACK; side++) {
        for (int i = 0; i < TT_FILL_SAMPLE / 2; i++)
            used += !(trans_table[side][i].control & TT_EMPTY);
    }
    return used * 1000 / TT_FILL_SAMPLE;
}

}  // namespace tarvik
