#include "notation/notation.h"

#include <cstdio>

namespace tarvik {

char move_text[MOVE_TEXT_SIZE];

namespace {

const char* name_of(int s) { return s < BOARD_SIZE ? square_name[s] : "??"; }

char promotion_letter(MoveWord flags) {
    if (flags & PROMO_QUEEN) return 'Q';
    if (flags & PROMO_ROOK) return 'R';
    if (flags & PROMO_BISHOP) return 'B';
    return 'N';
}

}  // namespace

void move_to_coord(MoveWord move) {
    const MoveWord f = move_flags(move);
    const int from = move_from(move), to = move_to(move);
    if (f == MOVE_NULL) {
        std::snprintf(move_text, sizeof move_text, "NUL");
    } else if (f & (MOVE_PROMO_CAPTURE | MOVE_PROMOTION)) {
        std::snprintf(move_text, sizeof move_text, "%s%s%c", name_of(from), name_of(to),
                      promotion_letter(f));
    } else if (f == MOVE_CASTLE_SHORT) {
        std::snprintf(move_text, sizeof move_text, "o-o");
    } else if (f == MOVE_CASTLE_LONG) {
        std::snprintf(move_text, sizeof move_text, "o-o-o");
    } else {
        std::snprintf(move_text, sizeof move_text, "%s%s", name_of(from), name_of(to));
    }
}

}  // namespace tarvik
