#include "search/search.h"

#include <algorithm>

#include "driver/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/move_loop.h"
#include "search/quiesce.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

int search(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    visit_count++;
    // 1-2.
    if (alpha >= beta) fatal_check(3981);
    if (depth < 0) fatal_check(3982);
    check_pv_room(pv);
    pv[0] = MOVE_NONE;

    // 3. Clock.
    if (clock_test()) return SCORE_TIMEOUT;

    // 4. The node's own window.
    int a = -beta;
    int b = -alpha;
    MoveWord* const base = move_stack_top;
    int score;

    // 5. Transposition table.
    int h;
    if (tt_probe(depth, a, b, h, score)) goto done;

    // 6. Repetition.
    if (is_repetition()) {
        move_stack_top = base;
        return 0;
    }

    {
        // 7-8. Check test and horizon.
        const int checked = in_check();
        if (depth == 0 && !checked) {
            score = quiesce(0, a, b, 0, pv);
            goto done;
        }

        // 9. Null move.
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

        // 10. Moves.
        gen_count++;
        gen_all_moves(side_to_move, other_side);
        const int n = int(move_stack_top - base);

        // 11-12. The hash move first, then the list in order.
        const int new_depth = checked ? depth : depth - 1;
        LoopResult loop;
        if (!move_loop(base, n, first_move(h, n), a, b, pv, loop, checked, new_depth == 0,
                       [&](int child_alpha, MoveWord* child) {
                           return search(0, child_alpha, b, new_depth, child);
                       })) {
            move_stack_top = base;
            return SCORE_TIMEOUT;
        }

        // 13. Mate or stalemate; nothing is stored.
        if (loop.legal == 0) {
            move_stack_top = base;
            return checked ? SCORE_MATE : 0;
        }

        // 14.
        tt_store(depth, loop.best, a, b, loop.best_index);
        score = loop.best;
    }

done:
    // 15.
    if (score == -SCORE_INF) fatal_check(4257);
    move_stack_top = base;
    return -score;
}

}  // namespace tarvik
