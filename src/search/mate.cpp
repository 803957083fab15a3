#include "search/mate.h"

#include <algorithm>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/line_buffer.h"
#include "search/move_loop.h"
#include "search/score.h"
#include "search/trans_table.h"

namespace tarvik {

int root_ply;

namespace {

constexpr NodeFaultLines FAULT_LINES = {4294, 4295, 4453};

// A horizon node in check: mated unless some move gets out of it.
int horizon_in_check(const MoveWord* base) {
    for (const MoveWord* m = base; m < move_stack_top; m++) {
        make_move(*m);
        const bool illegal = mover_in_check();
        unmake_move();
        if (!illegal) return 0;
    }
    return -(SCORE_MATE - (ply - root_ply));
}

}  // namespace

int mate_search(int alpha, int beta, int depth, MoveWord* pv) {
    // The window, the clock, the table and the repetition test.
    NodeWindow w;
    int settled;
    if (settled_on_entry(alpha, beta, depth, pv, FAULT_LINES, false, w, settled)) return settled;
    MoveWord* const base = move_stack_top;

    // The horizon stores its score with the probe's hash move.
    const int checked = in_check();
    if (depth == 0 && !checked) {
        tt_store(0, 0, w.a, w.b, w.hash_move, w.hint);
        return leave_node(base, 0, FAULT_LINES);
    }
    gen_count++;
    gen_all_moves(side_to_move);
    if (depth == 0) {
        const int score = horizon_in_check(base);
        tt_store(0, score, w.a, w.b, w.hash_move, w.hint);
        return leave_node(base, score, FAULT_LINES);
    }

    // The hash move first, then the list; at depth 1 only checks are
    // searched, the other moves score 0 with no line.
    return search_moves(base, w, depth, pv, checked, false, FAULT_LINES,
                        [&](int child_alpha, MoveWord* child) {
                            if (depth == 1 && !in_check()) {
                                check_pv_room(child);
                                *child = MOVE_NONE;
                                return 0;
                            }
                            return mate_search(child_alpha, w.b, depth - 1, child);
                        });
}

namespace {

// One odd depth `d` over the root list: the first entry that forces mate.
MateResult mate_solver_depth(int d) {
    node_count = 0;
    gen_count = 0;
    for (int j = 0; j < root_count; j++) {
        make_move(root_list[j].move);
        const int s = mate_search(MATE_ALPHA, MATE_BETA, d - 1, pv_buffer);
        unmake_move();
        if (s == SCORE_TIMEOUT) return {.status = MateStatus::TIMED_OUT};
        if (s > MATE_THRESHOLD) return {MateStatus::FOUND, j, s};
    }
    return {};
}

}  // namespace

MateResult mate_driver(const SearchLimits& limits, const SearchReporter& reporter) {
    start_clock(limits, reporter);
    root_ply = ply;
    search_root = history_top;
    const int last = 2 * std::min(limits.mate_moves, MATE_MOVES) - 1;
    int64_t nodes = 0;  // of every depth so far
    for (int d = 1; d <= last; d += 2) {
        const MateResult r = mate_solver_depth(d);
        nodes += node_count;
        if (r.status == MateStatus::TIMED_OUT) return r;
        SearchUpdate u = table_update(d);
        u.total_nodes = nodes;
        if (r.status == MateStatus::FOUND) {
            u.entry = r.entry;
            u.move = root_list[r.entry].move;
            u.score = r.score;
            u.line = pv_buffer;
            if (reporter.mate_found != nullptr) reporter.mate_found(u);
            return r;
        }
        u.entry = root_best;
        u.move = root_list[root_best].move;
        u.score = root_list[root_best].score;
        if (reporter.mate_depth_done != nullptr) reporter.mate_depth_done(u);
    }
    return {};
}

}  // namespace tarvik
