#include "search/trans_table.h"

#include "base/alloc.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"

namespace tarvik {

TTEntry* trans_table[2];
uint64_t tt_size = TT_DEFAULT_SIZE;
uint64_t tt_index_mask = TT_DEFAULT_SIZE - 1;
bool tt_spare_deeper = false;
uint32_t tt_search = 0;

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
            used += !(relaxed_load(trans_table[side][i].control) & TT_EMPTY);
    }
    return used * 1000 / TT_FILL_SAMPLE;
}

namespace {

// Reversible plies after which either side may claim a draw.
constexpr int FIFTY_MOVE_PLIES = 100;

// Make, test the mover's king, unmake: for a move that is pseudo-legal here.
bool legal_here(MoveWord m) {
    make_move(m);
    const bool legal = !mover_in_check();
    unmake_move();
    return legal;
}

// Whether the side to move has a legal move; the move stack is left as it was.
bool has_legal_move() {
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    bool found = false;
    for (MoveWord* m = base; m < move_stack_top && !found; m++) found = legal_here(*m);
    move_stack_top = base;
    return found;
}

// Whether the line reached a draw that ends it: a repetition as the search
// counts one, or a hundred reversible plies in a row (the game's history
// included). A GUI plays the line out and takes nothing after such a move.
bool game_ends_drawn(const HistoryEntry* root) {
    if (is_line_repetition(root)) return true;
    int plies = 0;
    for (const HistoryEntry* e = history_top; e > history_base && e->reversible; e--) {
        if (++plies == FIFTY_MOVE_PLIES) return true;
    }
    return false;
}

// The move that the table keeps for the current position, if it is legal
// here; MOVE_NONE otherwise.
MoveWord table_move() {
    TTEntry e;
    if (!tt_read(tt_slot(), history_top->key, e) || e.move_index < 0) return MOVE_NONE;
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    MoveWord m = MOVE_NONE;
    if (e.move_index < move_stack_top - base && legal_here(base[e.move_index])) {
        m = base[e.move_index];
    }
    move_stack_top = base;
    return m;
}

}  // namespace

void play_out_line(MoveWord move, const MoveWord* rest, bool fill, PlayedLine& line) {
    line.length = 0;
    bool ended = false;
    const HistoryEntry* const root = history_top;
    for (MoveWord m = move; m != MOVE_NONE && move_flags(m) != MOVE_NULL; m = *rest++) {
        if (line.length == PLAYED_LINE_MOST || !legal_here(m)) break;
        make_move(m);
        line.moves[line.length++] = m;
        if ((ended = game_ends_drawn(root))) break;
    }
    while (fill && !ended && line.length > 0 && line.length < LINE_FROM_TABLE) {
        const MoveWord m = table_move();
        if (m == MOVE_NONE) break;
        make_move(m);
        line.moves[line.length++] = m;
        ended = game_ends_drawn(root);
    }
    line.mates = line.length > 0 && in_check() && !has_legal_move();
    for (int k = 0; k < line.length; k++) unmake_move();
}

}  // namespace tarvik
