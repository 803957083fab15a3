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

namespace {

// A node whose score would be -SCORE_INF.
constexpr unsigned long NODE_SCORE_FAULT = 4257;

}  // namespace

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

    // An entry deep enough settles the node or narrows its window.
    int h, score;
    if (tt_probe(depth, a, b, h, score)) return leave_node(base, score, NODE_SCORE_FAULT);

    // A repetition scores as a draw.
    if (is_repetition()) return 0;

    // At the horizon, out of check, the capture search takes over.
    const int checked = in_check();
    if (depth == 0 && !checked) return leave_node(base, quiesce(0, a, b, 0, pv), NODE_SCORE_FAULT);

    // Null move: passing and still failing high cuts the node.
    if (!null_forbidden && !checked && depth > 2 &&
        history_top->material[side_to_move] >= NULL_MOVE_MATERIAL) {
        make_move(MOVE_NULL);
        const int r = search(1, b - 1, b, depth - NULL_MOVE_REDUCTION, pv + 1);
        unmake_move();
        if (r == SCORE_TIMEOUT) return r;
        if (r >= b) return leave_node(base, r, NODE_SCORE_FAULT);
    }

    // Every pseudo-legal move of the side to move, the hash move first.
    gen_count++;
    gen_all_moves(side_to_move);
    const int new_depth = checked ? depth : depth - 1;
    return search_moves(base, h, depth, a, b, pv, checked, new_depth == 0, NODE_SCORE_FAULT,
                        [&](int child_alpha, MoveWord* child) {
                            return search(0, child_alpha, b, new_depth, child);
                        });
}

}  // namespace tarvik
