#include "notation/input.h"

#include <cstring>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/make_move.h"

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
    if (verbose) {
        log_printf("move %s\n", text);
        for (int i = 0; i < root_count; i++) {
            move_to_san(root_list[i].move);
            log_printf(" %7s", move_text);
            if (i % LIST_COLUMNS == LIST_COLUMNS - 1 || i == root_count - 1) log_printf("\n");
        }
    }
    return -1;
}

void print_pv(MoveWord move, const MoveWord* rest) {
    move_to_san(move);
    log_printf(" %s", move_text);
    // The line from a repeated position is a draw; nothing behind it counts.
    if (is_repetition()) return;
    make_move(move);
    if (mover_in_check()) {
        log_printf("hash fault, check!\n");
        move_to_coord(move);
        log_printf("%s%s\n", SIDE_NAME[side_to_move], move_text);
    } else if (rest[0] != MOVE_NONE) {
        print_pv(rest[0], rest + 1);
    }
    unmake_move();
}

}  // namespace tarvik
