#include "search/search.h"

#include <algorithm>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/move_loop.h"
#include "search/quiesce.h"
#include "search/score.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

int search(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    visit_count++;
    // A sound window and depth, and room for the line.
    if (alpha >= beta) fatal_check(3981);
    if (depth < 0) fatal_check(3982);
    check_pv_room(pv);
    pv[0] = MOVE_NONE;

    // Out of time: the caller drops everything below.
    if (clock_test()) return SCORE_TIMEOUT;

    // The node's own window.
    int a = -beta;
    int b = -alpha;
    MoveWord* const base = move_stack_top;
    int score;

    // An entry deep enough settles the node or narrows its window.
    int h;
    if (tt_probe(depth, a, b, h, score)) goto done;

    // A repetition scores as a draw.
    if (is_repetition()) {
        move_stack_top = base;
        return 0;
    }

    {
        // At the horizon, out of check, the capture search takes over.
        const int checked = in_check();
        if (depth == 0 && !checked) {
            score = quiesce(0, a, b, 0, pv);
            goto done;
        }

        // Null move: passing and still failing high cuts the node.
        if (!null_forbidden && !checked && depth > 2 &&
            history_top->material[side_to_move] >= NULL_MOVE_MATERIAL) {
            make_move(MOVE_NULL);
            const int r = search(1, b - 1, b, depth - NULL_MOVE_REDUCTION, pv + 1);
            unmake_move();
            if (r == SCORE_TIMEOUT) {
                move_stack_top = base;
                return r;
            }
            if (r >= b) {
                score = r;
                goto done;
            }
        }

        // Every pseudo-legal move of the side to move.
        gen_count++;
        gen_all_moves(side_to_move);
        const int n = int(move_stack_top - base);

        // The hash move first, then the list in order.
        const int new_depth = checked ? depth : depth - 1;
        LoopResult loop;
        if (!move_loop(base, n, first_move(h, n), a, b, pv, loop, checked, new_depth == 0,
                       [&](int child_alpha, MoveWord* child) {
                           return search(0, child_alpha, b, new_depth, child);
                       })) {
            move_stack_top = base;
            return SCORE_TIMEOUT;
        }

        // No legal move: mate or stalemate; nothing is stored.
        if (loop.legal == 0) {
            move_stack_top = base;
            return checked ? SCORE_MATE : 0;
        }

        // Store the result.
        tt_store(depth, loop.best, a, b, loop.best_index);
        score = loop.best;
    }

done:
    // -SCORE_INF cannot come out of a sound search.
    if (score == -SCORE_INF) fatal_check(4257);
    move_stack_top = base;
    return -score;
}

}  // namespace tarvik
