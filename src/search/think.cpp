#include "search/think.h"

#include <cstdlib>

#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/trans_table.h"

namespace tarvik {

MoveWord* pv_buffer;
int depth_limit = SEARCH_DEPTH;
int chosen_score;

namespace {

// Searches one root move in the window (alpha, beta); the line goes to pv_buffer.
int search_root_move(int entry, int alpha, int beta, int root_depth) {
    make_move(root_list[entry].move);
    const int s = search(0, alpha, beta, root_depth, pv_buffer);
    unmake_move();
    return s;
}

// Entry `entry`'s result in `iteration`, with the line behind its move.
SearchUpdate entry_update(int iteration, int entry, int score, const MoveWord* line) {
    SearchUpdate u = clock_update(iteration);
    u.entry = entry;
    u.move = root_list[entry].move;
    u.score = score;
    u.line = line;
    return u;
}

// The time ran out: the best entry so far stands, its line is not printed.
void time_out(const SearchReporter& reporter, int iteration) {
    if (reporter.time_out != nullptr) {
        reporter.time_out(entry_update(iteration, root_best, root_list[root_best].score, NO_LINE));
    }
    chosen_score = root_list[root_best].score;
}

void report_line(const SearchReporter& reporter, int iteration, int entry) {
    if (reporter.thinking_line != nullptr) {
        reporter.thinking_line(entry_update(iteration, entry, root_list[entry].score, pv_buffer));
    }
}

void report_root_move(const SearchReporter& reporter, int iteration, int entry, int number) {
    if (reporter.root_move == nullptr) return;
    SearchUpdate u = entry_update(iteration, entry, root_list[entry].score, NO_LINE);
    u.number = number;
    reporter.root_move(u);
}

}  // namespace

void think(const SearchLimits& limits, const SearchReporter& reporter) {
    // Start.
    const int checked = in_check();
    root_best = 0;
    root_list[0].score =
        clamp_static_score(history_top->material[side_to_move] - history_top->material[other_side]);
    depth_limit = limits.depth;
    start_clock(limits, reporter);
    // However short the time, the move comes from a whole iteration.
    search_clock.wall_grace = true;

    for (int i = 1; i <= depth_limit; i++) {
        const int root_depth = checked ? i : i - 1;
        node_count = 0;
        gen_count = 0;

        // Aspiration search of the best entry, with one re-search outside the window.
        const int s0 = root_list[root_best].score;
        const int alpha0 = s0 - ASPIRATION_WINDOW;
        const int beta0 = s0 + ASPIRATION_WINDOW;
        report_root_move(reporter, i, root_best, 1);
        int s = search_root_move(root_best, alpha0, beta0, root_depth);
        if (s == SCORE_TIMEOUT) return time_out(reporter, i);
        if (s <= alpha0) {
            s = search_root_move(root_best, -SCORE_INF, s, root_depth);
        } else if (s >= beta0) {
            s = search_root_move(root_best, s, SCORE_INF, root_depth);
        }
        if (s == SCORE_TIMEOUT) return time_out(reporter, i);
        root_list[root_best].score = s;
        report_line(reporter, i, root_best);

        // Zero-window scan of the others against the best score. After a
        // take-over the first best entry may come again; it keeps number 1.
        const int first_best = root_best;
        for (int j = 0, number = 2; j < root_count; j++) {
            if (j == root_best) continue;
            report_root_move(reporter, i, j, j == first_best ? 1 : number++);
            const int l = root_list[root_best].score;
            s = search_root_move(j, l, l + 1, root_depth);
            if (s == SCORE_TIMEOUT) return time_out(reporter, i);
            if (s <= l + 1) continue;
            root_best = j;
            root_list[j].score = s;
            if (reporter.takeover != nullptr) reporter.takeover(entry_update(i, j, s, pv_buffer));
            const int s2 = search_root_move(j, s, SCORE_INF, root_depth);
            if (s2 == SCORE_TIMEOUT) return time_out(reporter, i);
            if (s2 < s) root_list[j].score = s2;
            report_line(reporter, i, j);
        }

        if (std::abs(root_list[root_best].score) > MATE_THRESHOLD) break;
        search_clock.wall_grace = false;
        const int64_t soft = search_clock.soft_deadline;
        if (soft != NO_LIMIT && wall_now() >= soft) break;
    }
    chosen_score = root_list[root_best].score;
}

}  // namespace tarvik
