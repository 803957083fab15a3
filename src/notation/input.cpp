#include "notation/input.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace tarvik {

namespace {

// `text` is a prefix of move_text; a shorter move_text never matches.
bool text_matches(const char* text, size_t len) {
    return std::strncmp(move_text, text, len) == 0;
}

constexpr int LIST_COLUMNS = 9;

}  // namespace

int find_move(const char* text, int verbose) {
    const size_t len = std::strlen(text);
    for (int i = 0; i < root_count; i++) {
        move_to_san(root_list[i].move);
        if (text_matches(text, len)) return i;
        move_to_coord(root_list[i].move);
        if (text_matches(text, len)) return i;
    }
    // Only a whole standard form counts (e1g1 for castling, e7e8q for a
    // promotion), and only once the engine's own forms have found nothing, so
    // no other word changes its meaning.
    for (int i = 0; i < root_count; i++) {
        move_to_standard_coord(root_list[i].move);
        if (std::strcmp(move_text, text) == 0) return i;
    }
    if (verbose) {
        log_printf("move %s\n", text);
        list_root_moves();
    }
    return -1;
}

void list_root_moves() {
    for (int i = 0; i < root_count; i++) {
        move_to_san(root_list[i].move);
        log_printf(" %7s", move_text);
        if (i % LIST_COLUMNS == LIST_COLUMNS - 1 || i == root_count - 1) log_printf("\n");
    }
}

}  // namespace tarvik
