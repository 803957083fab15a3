#include "search/quiesce.h"

#include <algorithm>
#include <bit>

#include "base/log.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "position/bitboards.h"
#include "position/make_move.h"
#include "search/line_buffer.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int VICTIM_ORDER[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

inline void push(Square from, Square to, MoveWord flags) {
    *move_stack_top++ = make_move_word(from, to, flags);
}

inline int place_in(const int* list, int d) {
    int i = 0;
    while (list[i] != d) i++;
    return i;
}

// Appends the captures of square v by side s, whose king stands on `king`,
// in the search's attacker order: pawns, knights by s's knight directions,
// then per diagonal and per line (s's bishop and rook directions) the king
// or the first slider on it. The occupancy sets say which men reach v; the
// direction tables put them in the order a walk outwards from v along each
// direction would find them.
inline void append_captures(Square v, int s, Square king) {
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
    const int iv = index_of(v);
    const uint64_t* men = piece_bits[s];
    const uint64_t jumpers = ATTACK_TABLES.knight[iv] & men[KNIGHT];
    if (jumpers) {
        Square by_jump[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        for (uint64_t b = jumpers; b; b &= b - 1) {
            const Square q = SQUARE_OF_INDEX[std::countr_zero(b)];
            by_jump[place_in(dirs[KNIGHT], v - q)] = q;
        }
        for (Square f : by_jump) {
            if (f != -1) push(f, v, MOVE_CAPTURE);
        }
    }

    const uint64_t occupied = occupied_bits();
    const uint64_t sliders = (ATTACK_TABLES.diagonal[iv] & (men[BISHOP] | men[QUEEN])) |
                             (ATTACK_TABLES.orthogonal[iv] & (men[ROOK] | men[QUEEN]));
    const int ke = BOARD_LINES.step[king][v];
    const bool king_next = ke != 0 && king + ke == v;
    if (!sliders && !king_next) return;
    Square by_line[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool lines = false;
    auto take_line = [&](Square from, int e) {
        lines = true;
        by_line[is_diagonal_step(e) ? place_in(dirs[BISHOP], e) : 4 + place_in(dirs[ROOK], e)] =
            from;
    };
    if (king_next) take_line(king, ke);
    for (uint64_t b = sliders; b; b &= b - 1) {
        const int i = std::countr_zero(b);
        if (ATTACK_TABLES.between[iv][i] & occupied) continue;
        const Square from = SQUARE_OF_INDEX[i];
        take_line(from, BOARD_LINES.step[from][v]);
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
    const Square king = king_of(s)->square;
    int checked = -1;  // tested once the first capture comes
    for (int kind : VICTIM_ORDER) {
        for (PieceRecord* victim = piece_lists[o][kind]; victim->kind != -1; victim++) {
            if (victim->square == -1) continue;
            if (capture_depth >= 2 && victim->has_captured == 0) continue;
            move_stack_top = base;
            append_captures(victim->square, s, king);
            for (const MoveWord* m = base; m < move_stack_top; m++) {
                if (m == base) prefetch_child_slots(m[0], false, true);
                if (checked < 0) checked = in_check();
                if (m + 1 < move_stack_top) prefetch_child_slots(m[1], false, true);
                make_move(*m);
                prefetch_eval_slot();
                if ((checked || may_expose_king(*m, king)) && mover_in_check()) {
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
