#include "search/quiesce.h"

#include <algorithm>

#include "driver/log.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int VICTIM_ORDER[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

inline void push(Square from, Square to, MoveWord flags) {
    *move_stack_top++ = make_move_word(from, to, flags);
}

// Appends the captures of square v by side s in the search's attacker order:
// pawns, knights, then per diagonal and per line the king and the slider.
inline void append_captures(Square v, int s) {
    const int(&dirs)[6][9] = DIRECTIONS[s];
    for (int k = 1; k <= 2; k++) {
        const Square f = v - dirs[PAWN][k];
        const PieceRecord* r = board[f];
        if (r->color != s || r->kind != PAWN) continue;
        if (rank_of[v] == PROMOTION_RANK[s]) {
            push(f, v, MOVE_PROMO_CAPTURE | PROMO_QUEEN);
            push(f, v, MOVE_PROMO_CAPTURE | PROMO_ROOK);
            push(f, v, MOVE_PROMO_CAPTURE | PROMO_BISHOP);
            push(f, v, MOVE_PROMO_CAPTURE | PROMO_KNIGHT);
        } else {
            push(f, v, MOVE_CAPTURE);
        }
    }
    for (const int* d = dirs[KNIGHT]; *d; d++) {
        const PieceRecord* r = board[v - *d];
        if (r->color == s && r->kind == KNIGHT) push(v - *d, v, MOVE_CAPTURE);
    }
    for (int line = BISHOP; line <= ROOK; line++) {
        for (const int* d = dirs[line]; *d; d++) {
            Square f = v - *d;
            const PieceRecord* r = board[f];
            if (r->color == s && r->kind == KING) push(f, v, MOVE_CAPTURE);
            while (r == &EMPTY_SQUARE) r = board[f -= *d];
            if (r->color == s && (r->kind == line || r->kind == QUEEN)) push(f, v, MOVE_CAPTURE);
        }
    }
}

}  // namespace

int quiesce(int negate, int alpha, int beta, int capture_depth, MoveWord* pv) {
    visit_count++;
    check_pv_room(pv);
    if (move_stack_top + QUIESCE_MOVE_ROOM > move_stack_end) fatal_check(4259);
    // 1. Window in the view of the side to move.
    pv[0] = MOVE_NONE;
    const int a = negate ? -beta : alpha;
    const int b = negate ? -alpha : beta;
    const int sign = negate ? -1 : 1;
    MoveWord* const base = move_stack_top;

    // 2. Stand pat.
    int best = evaluate();
    if (best >= b) return sign * best;

    // 3-4. Victims most valuable first, each with its captures in order.
    MoveWord* child = pv + 1;
    const int s = side_to_move;
    const int o = other_side;
    for (int kind : VICTIM_ORDER) {
        for (PieceRecord* victim = piece_lists[o][kind]; victim->kind != -1; victim++) {
            if (victim->square == -1) continue;
            if (capture_depth >= 2 && victim->has_captured == 0) continue;
            move_stack_top = base;
            append_captures(victim->square, s);
            for (const MoveWord* m = base; m < move_stack_top; m++) {
                make_move(*m);
                prefetch_eval_slot();
                if (mover_in_check()) {
                    unmake_move();
                    continue;
                }
                const int score = quiesce(1, std::max(best, a), b, capture_depth + 1, child);
                unmake_move();
                if (score <= best) continue;
                pv[0] = *m;
                MoveWord* out = pv + 1;
                const MoveWord* in = child;
                while ((*out++ = *in++) != MOVE_NONE) {
                }
                if (score >= b) {
                    move_stack_top = base;
                    return sign * score;
                }
                best = score;
                child = out;
            }
        }
    }

    // 5.
    move_stack_top = base;
    return sign * best;
}

}  // namespace tarvik
