#include "notation/notation.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"

namespace tarvik {

char move_text[MOVE_TEXT_SIZE];

namespace {

constexpr const char PIECE_LETTERS[] = "PNBRQK";
constexpr const char FILE_LETTERS[] = "abcdefgh";
constexpr const char RANK_DIGITS[] = "12345678";

const char* name_of(int s) {
    return s >= 0 && s < BOARD_SIZE ? square_name[s] : "??";
}

char promotion_letter(MoveWord flags) {
    if (flags & PROMO_QUEEN) return 'Q';
    if (flags & PROMO_ROOK) return 'R';
    if (flags & PROMO_BISHOP) return 'B';
    return 'N';
}

// Make, test the mover's king, unmake.
bool is_legal(MoveWord move) {
    make_move(move);
    const int attacked = mover_in_check();
    unmake_move();
    return attacked == 0;
}

// Where the other pieces of the mover's side and kind that can also go
// legally to the destination stand, relative to the mover's origin.
struct Rivals {
    int count = 0;
    bool on_file = false;  // some rival shares the origin's file
    bool on_rank = false;  // some rival shares the origin's rank
};

Rivals find_rivals(MoveWord move, const PieceRecord* mover) {
    const int side = mover->color;
    const int from = move_from(move), to = move_to(move);
    MoveWord* const base = move_stack_top;
    if (base + MAX_POSITION_MOVES > move_stack_end) fatal_check(4488);
    quiet_top = quiet_buffer;
    for (PieceRecord* r = piece_lists[side][mover->kind]; r->kind != -1; r++) {
        if (r->square != -1) gen_piece_moves(side, r);
    }
    for (MoveWord* q = quiet_buffer; q < quiet_top; q++) *move_stack_top++ = *q;

    Rivals rivals;
    for (MoveWord* m = base; m < move_stack_top; m++) {
        if (*m == move || move_to(*m) != to || !is_legal(*m)) continue;
        const int origin = move_from(*m);
        const bool same_file = file_of[origin] == file_of[from];
        const bool same_rank = rank_of[origin] == rank_of[from];
        // Two records on one square: the lists and the board disagree.
        if (same_file && same_rank) fatal_check(2782);
        rivals.count++;
        rivals.on_file |= same_file;
        rivals.on_rank |= same_rank;
    }
    move_stack_top = base;
    return rivals;
}

// After the move: '#' when the side now to move is in check without a legal
// reply, '+' when in check with one, 0 otherwise.
char check_mark() {
    if (!in_check()) return 0;
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    bool reply = false;
    for (MoveWord* m = base; m < move_stack_top && !reply; m++) reply = is_legal(*m);
    move_stack_top = base;
    return reply ? '+' : '#';
}

// The SAN of a legal move without its mark.
void write_body(MoveWord move) {
    const MoveWord f = move_flags(move);
    const int from = move_from(move), to = move_to(move);
    char* const out = move_text;
    constexpr size_t n = sizeof move_text;
    if (f == MOVE_EN_PASSANT) {
        std::snprintf(out, n, "%cx%s", FILE_LETTERS[file_of[from]], name_of(to));
    } else if (f == MOVE_CASTLE_SHORT) {
        std::snprintf(out, n, "O-O");
    } else if (f == MOVE_CASTLE_LONG) {
        std::snprintf(out, n, "O-O-O");
    } else if (f & MOVE_PROMO_CAPTURE) {
        std::snprintf(out, n, "%cx%s=%c", FILE_LETTERS[file_of[from]], name_of(to),
                      promotion_letter(f));
    } else if (f & MOVE_PROMOTION) {
        std::snprintf(out, n, "%s=%c", name_of(to), promotion_letter(f));
    } else if (board[from]->kind == PAWN) {
        if (f == MOVE_CAPTURE) {
            std::snprintf(out, n, "%cx%s", FILE_LETTERS[file_of[from]], name_of(to));
        } else {
            std::snprintf(out, n, "%s", name_of(to));
        }
    } else {
        const PieceRecord* mover = board[from];
        const char letter = PIECE_LETTERS[mover->kind];
        const char* x = f == MOVE_CAPTURE ? "x" : "";
        const Rivals rivals = find_rivals(move, mover);
        // The standard order: the file if it tells the movers apart, else
        // the rank, else the whole origin square.
        if (rivals.count == 0) {
            std::snprintf(out, n, "%c%s%s", letter, x, name_of(to));
        } else if (!rivals.on_file) {
            std::snprintf(out, n, "%c%c%s%s", letter, FILE_LETTERS[file_of[from]], x, name_of(to));
        } else if (!rivals.on_rank) {
            std::snprintf(out, n, "%c%c%s%s", letter, RANK_DIGITS[rank_of[from]], x, name_of(to));
        } else {
            std::snprintf(out, n, "%c%s%s%s", letter, name_of(from), x, name_of(to));
        }
    }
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

void move_to_standard_coord(MoveWord move) {
    const MoveWord f = move_flags(move);
    if (f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG) {
        const Square king = king_of(side_to_move)->square;
        const Square to = king + (f == MOVE_CASTLE_SHORT ? 2 : -2);
        std::snprintf(move_text, sizeof move_text, "%s%s", name_of(king), name_of(to));
        return;
    }
    move_to_coord(move);
    if (f & (MOVE_PROMO_CAPTURE | MOVE_PROMOTION)) {
        const size_t last = std::strlen(move_text) - 1;
        move_text[last] = char(std::tolower(static_cast<unsigned char>(move_text[last])));
    }
}

void move_to_san(MoveWord move) {
    if (!is_legal(move)) {
        std::snprintf(move_text, sizeof move_text, "??");
        return;
    }
    write_body(move);
    make_move(move);
    const char mark = check_mark();
    unmake_move();
    if (mark != 0) {
        const size_t len = std::strlen(move_text);
        move_text[len] = mark;
        move_text[len + 1] = '\0';
    }
}

namespace {

// The line from `move` on, its repetitions judged from `root`.
void print_line(MoveWord move, const MoveWord* rest, bool coordinates, const HistoryEntry* root) {
    if (coordinates) {
        move_to_standard_coord(move);
    } else {
        move_to_san(move);
    }
    log_printf(" %s", move_text);
    // The line from a repeated position is a draw; nothing behind it counts.
    if (is_line_repetition(root)) return;
    make_move(move);
    if (mover_in_check()) {
        log_printf("hash fault, check!\n");
        move_to_coord(move);
        log_printf("%s%s\n", SIDE_NAME[side_to_move], move_text);
    } else if (rest[0] != MOVE_NONE) {
        print_line(rest[0], rest + 1, coordinates, root);
    }
    unmake_move();
}

}  // namespace

void print_pv(MoveWord move, const MoveWord* rest, bool coordinates) {
    print_line(move, rest, coordinates, history_top);
}

}  // namespace tarvik
