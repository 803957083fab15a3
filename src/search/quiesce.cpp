#include "search/quiesce.h"

#include <algorithm>

#include "base/log.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "movegen/geometry.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int VICTIM_ORDER[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

inline void push(Square from, Square to, MoveWord flags) {
    *move_stack_top++ = make_move_word(from, to, flags);
}

// The men of the side to move that can capture along lines or by a jump,
// gathered once per node.
struct Attackers {
    Square knights[LIST_SIZE + 1];  // ended by -1
    Square sliders[3 * LIST_SIZE + 1];
    int kinds[3 * LIST_SIZE + 1];
    Square king;
};

void gather_attackers(int s, Attackers& at) {
    int n = 0;
    for (const PieceRecord* r = piece_lists[s][KNIGHT]; r->kind != -1; r++) {
        if (r->square != -1) at.knights[n++] = r->square;
    }
    at.knights[n] = -1;
    n = 0;
    for (int kind = BISHOP; kind <= QUEEN; kind++) {
        for (const PieceRecord* r = piece_lists[s][kind]; r->kind != -1; r++) {
            if (r->square == -1) continue;
            at.sliders[n] = r->square;
            at.kinds[n++] = kind;
        }
    }
    at.sliders[n] = -1;
    at.king = king_of(s)->square;
}

inline int index_of(const int* list, int d) {
    int i = 0;
    while (list[i] != d) i++;
    return i;
}

// Appends the captures of square v by side s in the search's attacker order:
// pawns, knights by s's knight directions, then per diagonal and per line
// (s's bishop and rook directions) the king or the first slider on it.
// Found from the attackers' squares, in the order a walk outwards from v
// along each direction would find them.
inline void append_captures(Square v, int s, const Attackers& at) {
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

    // By direction index: knights 0-7; diagonals 0-3 and lines 4-7.
    Square by_jump[8], by_line[8];
    bool jumps = false, lines = false;
    for (const Square* q = at.knights; *q != -1; q++) {
        if (!BOARD_LINES.knight_jump[*q][v]) continue;
        if (!jumps) {
            for (Square& x : by_jump) x = -1;
            jumps = true;
        }
        by_jump[index_of(dirs[KNIGHT], v - *q)] = *q;
    }
    auto take_line = [&](Square from, int e) {
        if (!lines) {
            for (Square& x : by_line) x = -1;
            lines = true;
        }
        by_line[is_diagonal_step(e) ? index_of(dirs[BISHOP], e) : 4 + index_of(dirs[ROOK], e)] =
            from;
    };
    const int ke = BOARD_LINES.step[at.king][v];
    if (ke != 0 && at.king + ke == v) take_line(at.king, ke);
    for (int i = 0; at.sliders[i] != -1; i++) {
        const Square from = at.sliders[i];
        const int e = BOARD_LINES.step[from][v];
        if (e == 0) continue;
        const int kind = at.kinds[i];
        if (kind != QUEEN && (kind == BISHOP) != is_diagonal_step(e)) continue;
        Square t = from + e;
        while (t != v && board[t] == &EMPTY_SQUARE) t += e;
        if (t == v) take_line(from, e);
    }
    if (jumps) {
        for (Square f : by_jump) {
            if (f != -1) push(f, v, MOVE_CAPTURE);
        }
    }
    if (lines) {
        for (Square f : by_line) {
            if (f != -1) push(f, v, MOVE_CAPTURE);
        }
    }
}

}  // namespace

int quiesce(int negate, int alpha, int beta, int capture_depth, MoveWord* pv) {
    visit_count++;
    check_pv_room(pv);
    if (move_stack_top + QUIESCE_MOVE_ROOM > move_stack_end) fatal_check(4259);
    // The window in the view of the side to move.
    pv[0] = MOVE_NONE;
    const int a = negate ? -beta : alpha;
    const int b = negate ? -alpha : beta;
    const int sign = negate ? -1 : 1;
    MoveWord* const base = move_stack_top;

    // Stand pat: the static score is a lower bound.
    int best = evaluate();
    if (best >= b) return sign * best;

    // Victims most valuable first, each with its captures in order.
    MoveWord* child = pv + 1;
    const int s = side_to_move;
    const int o = other_side;
    Attackers at;
    gather_attackers(s, at);
    int checked = -1;  // tested once the first capture comes
    for (int kind : VICTIM_ORDER) {
        for (PieceRecord* victim = piece_lists[o][kind]; victim->kind != -1; victim++) {
            if (victim->square == -1) continue;
            if (capture_depth >= 2 && victim->has_captured == 0) continue;
            move_stack_top = base;
            append_captures(victim->square, s, at);
            for (const MoveWord* m = base; m < move_stack_top; m++) {
                if (checked < 0) checked = in_check();
                make_move(*m);
                prefetch_eval_slot();
                if ((checked || may_expose_king(*m, at.king)) && mover_in_check()) {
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

    // The best of standing pat and the captures.
    move_stack_top = base;
    return sign * best;
}

}  // namespace tarvik
