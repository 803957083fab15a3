#include "search/search.h"

#include <algorithm>

#include "driver/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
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

        // 11. Hash move first.
        if (h < 0) {
            h = 0;
        } else if (h >= n) {
            log_printf("hash fault!\n");
            h = 0;
        }
        int best = -SCORE_INF;
        int best_index = 0;
        int legal = 0;
        MoveWord* child = pv + 1;
        const int new_depth = checked ? depth : depth - 1;

        // 12. Move loop: the hash move, then the list in order; done entries are blanked.
        for (int k = n > 0 ? -1 : 0; k < n; k++) {
            const int i = k < 0 ? h : k;
            const MoveWord m = base[i];
            if (m == MOVE_NONE) continue;
            make_move(m);
            if (mover_in_check()) {
                unmake_move();
                base[i] = MOVE_NONE;
                continue;
            }
            node_count++;
            const int r = search(0, std::max(best, a), b, new_depth, child);
            unmake_move();
            if (r == SCORE_TIMEOUT) {
                move_stack_top = base;
                return r;
            }
            base[i] = MOVE_NONE;
            legal++;
            if (r > best) {
                pv[0] = m;
                MoveWord* out = pv + 1;
                const MoveWord* in = child;
                while ((*out++ = *in++) != MOVE_NONE) {
                }
                best_index = i;
                best = r;
                if (r >= b) break;
                child = out;
            }
        }

        // 13. Mate or stalemate; nothing is stored.
        if (legal == 0) {
            move_stack_top = base;
            return checked ? SCORE_MATE : 0;
        }

        // 14.
        tt_store(depth, best, a, b, best_index);
        score = best;
    }

done:
    // 15.
    if (score == -SCORE_INF) fatal_check(4257);
    move_stack_top = base;
    return -score;
}

}  // namespace tarvik
