#include "notation/input.h"

#include <cctype>
#include <cstdio>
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

// The standard coordinate forms that GUIs send besides the engine's own: the
// king's two-square move for castling (e1g1) and a lower-case promotion letter
// (e7e8q). Into move_text; false for a move that has no such form.
bool standard_coord(MoveWord move) {
    const MoveWord f = move_flags(move);
    if (f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG) {
        const Square king = king_of(side_to_move)->square;
        const Square to = king + (f == MOVE_CASTLE_SHORT ? 2 : -2);
        std::snprintf(move_text, sizeof move_text, "%s%s", square_name[king], square_name[to]);
        return true;
    }
    if (!(f & (MOVE_PROMO_CAPTURE | MOVE_PROMOTION))) return false;
    move_to_coord(move);
    const size_t last = std::strlen(move_text) - 1;
    move_text[last] = char(std::tolower(static_cast<unsigned char>(move_text[last])));
    return true;
}

}  // namespace

int find_move(const char* text, int verbose) {
    const size_t len = std::strlen(text);
    for (int i = 0; i < root_count; i++) {
        move_to_san(root_list[i].move);
        if (text_matches(text, len)) return i;
        move_to_coord(root_list[i].move);
        if (text_matches(text, len)) return i;
    }
    // Only a whole standard form counts, and only once the engine's own
    // forms have found nothing, so no other word changes its meaning.
    for (int i = 0; i < root_count; i++) {
        if (standard_coord(root_list[i].move) && std::strcmp(move_text, text) == 0) return i;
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
