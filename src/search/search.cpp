#include "search/search.h"

#include <algorithm>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/line_buffer.h"
#include "search/move_loop.h"
#include "search/quiesce.h"
#include "search/score.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr NodeFaultLines FAULT_LINES = {3981, 3982, 4257};

}  // namespace

// One node of `search` or, with LINES, of `search_line`; outside the
// unnamed namespace so that its two instances keep their names in the
// machine code, where `search` and `search_line` leave no function of
// their own.
template <bool LINES>
int search_node(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    visit_count++;
    // The window, the clock, the table and the repetition test.
    NodeWindow w;
    int settled;
    if (settled_on_entry(alpha, beta, depth, pv, FAULT_LINES, true, w, settled)) return settled;
    MoveWord* const base = move_stack_top;

    // At the horizon, out of check, the capture search takes over.
    const int checked = in_check();
    if (depth == 0 && !checked) return leave_node(base, quiesce(0, w.a, w.b, 0, pv), FAULT_LINES);

    // Null move: passing and still failing high cuts the node.
    if (!null_forbidden && !checked && depth > 2 &&
        history_top->material[side_to_move] >= NULL_MOVE_MATERIAL) {
        make_move(MOVE_NULL);
        const int r = search_node<LINES>(1, w.b - 1, w.b, depth - NULL_MOVE_REDUCTION, pv + 1);
        unmake_move();
        if (r == SCORE_TIMEOUT) return r;
        if (r >= w.b) return leave_node(base, r, FAULT_LINES);
    }

    // Every pseudo-legal move of the side to move, the hash move first.
    gen_count++;
    gen_all_moves(side_to_move);
    const int new_depth = checked ? depth : depth - 1;
    if (!LINES || w.b - w.a <= 1) {
        return search_moves(base, w, depth, pv, checked, new_depth == 0, FAULT_LINES,
                            [&](int child_alpha, MoveWord* child) {
                                return search_node<LINES>(0, child_alpha, w.b, new_depth, child);
                            });
    }
    // An open window: the first move in it, each later one first in a zero
    // window above the best so far, and again in the open one only when it
    // beats it.
    bool first = true;
    return search_moves(base, w, depth, pv, checked, new_depth == 0, FAULT_LINES,
                        [&](int child_alpha, MoveWord* child) {
                            if (first) {
                                first = false;
                                return search_node<true>(0, child_alpha, w.b, new_depth, child);
                            }
                            const int r = search_node<true>(0, child_alpha, child_alpha + 1,
                                                            new_depth, child);
                            if (r == SCORE_TIMEOUT || r <= child_alpha || r >= w.b) return r;
                            return search_node<true>(0, child_alpha, w.b, new_depth, child);
                        });
}

int search(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    return search_node<false>(null_forbidden, alpha, beta, depth, pv);
}

int search_line(int alpha, int beta, int depth, MoveWord* pv) {
    return search_node<true>(0, alpha, beta, depth, pv);
}

}  // namespace tarvik
