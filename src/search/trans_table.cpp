#include "search/trans_table.h"

namespace tarvik {

TTEntry* trans_table[2];

void clear_trans_tables() {
    for (int side = WHITE; side <= BLACK; side++) {
        for (int i = 0; i < TT_SIZE; i++) {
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
