#include "search/think.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/level.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/trans_table.h"

namespace tarvik {

constinit thread_local int chosen_score;
constinit thread_local int line_count;
constinit thread_local int line_entries[MOST_LINES];

namespace {

// The line behind each root entry's move in the iteration under way; a
// longer line is cut here.
constexpr int LINE_MOVES_KEPT = 128;

// Each root entry's state in the iteration under way of a search of more
// than one line: its score (exact for a line, else the scan's bound) and
// the line behind its move.
struct EntryState {
    int score;
    MoveWord line[LINE_MOVES_KEPT];
};

// The iterations' state of a search of more than one line: each entry's,
// and the order in which the iteration searches the entries.
struct LinesState {
    EntryState entries[ROOT_LIST_SIZE];
    int order[ROOT_LIST_SIZE];
};
constinit thread_local LinesState lines_state{};

// How a root move is searched: for the single line, for one of a level's
// lines, or for one of an analysis's lines, which have a move order of
// their own (search_line).
enum class RootSearch { SINGLE, LEVEL_LINES, LINES };

// Searches one root move in the window (alpha, beta); the line goes to
// pv_buffer.
int search_root_move(int entry, int alpha, int beta, int root_depth, RootSearch how) {
    make_move(root_list[entry].move);
    const int s = how == RootSearch::SINGLE
                      ? search(0, alpha, beta, root_depth, pv_buffer)
                      : search_line(alpha, beta, root_depth, pv_buffer, how == RootSearch::LINES);
    unmake_move();
    return s;
}

// Searches `entry` in the window (alpha, beta) and once more in the open
// window on the side where the result falls outside it.
int aspiration_search(int entry, int alpha, int beta, int root_depth, RootSearch how) {
    const int s = search_root_move(entry, alpha, beta, root_depth, how);
    if (s == SCORE_TIMEOUT) return s;
    if (s <= alpha) return search_root_move(entry, -SCORE_INF, s, root_depth, how);
    if (s >= beta) return search_root_move(entry, s, SCORE_INF, root_depth, how);
    return s;
}

// Entry `entry`'s result in `iteration`, with the line behind its move.
SearchUpdate entry_update(int iteration, int entry, int score, const MoveWord* line) {
    SearchUpdate u = table_update(iteration);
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

void keep_line(MoveWord* to) {
    int k = 0;
    for (; k < LINE_MOVES_KEPT - 1 && pv_buffer[k] != MOVE_NONE; k++) to[k] = pv_buffer[k];
    to[k] = MOVE_NONE;
}

// Puts `entry` into the first `n` of `top`, ordered by their scores, after
// those that score as much; the list keeps at most `most`.
void insert_line(int* top, int& n, int most, int entry) {
    const EntryState* e = lines_state.entries;
    int k = std::min(n, most - 1);
    while (k > 0 && e[top[k - 1]].score < e[entry].score) {
        top[k] = top[k - 1];
        k--;
    }
    top[k] = entry;
    n = std::min(n + 1, most);
}

// After a whole iteration: whether no other starts (`decided`: every line
// shown ends in a mate; the soft deadline passed, the soft node budget spent
// since `start_visits`). The deadline waits for the first iteration only.
bool last_iteration(const SearchLimits& limits, int64_t start_visits, bool decided) {
    if (decided) return true;
    search_clock.wall_grace = false;
    const int64_t soft = search_clock.soft_deadline;
    if (soft != NO_LIMIT && wall_now() >= soft) return true;
    return limits.soft_nodes != NO_LIMIT && visit_count - start_visits >= limits.soft_nodes;
}

// The single line: an aspiration search of the best entry, then a
// zero-window scan of the others against its score, in the root list's
// order.
void think_single(const SearchLimits& limits, const SearchReporter& reporter, int checked) {
    const int64_t start_visits = visit_count;
    for (int i = 1; i <= limits.depth; i++) {
        if (skip_iteration(i)) continue;
        const int root_depth = checked ? i : i - 1;
        node_count = 0;
        gen_count = 0;

        const int s0 = root_list[root_best].score;
        report_root_move(reporter, i, root_best, 1);
        int s = aspiration_search(root_best, s0 - ASPIRATION_WINDOW, s0 + ASPIRATION_WINDOW,
                                  root_depth, RootSearch::SINGLE);
        if (s == SCORE_TIMEOUT) return time_out(reporter, i);
        root_list[root_best].score = s;
        report_line(reporter, i, root_best);

        // After a take-over the first best entry may come again; it keeps number 1.
        const int first_best = root_best;
        for (int j = 0, number = 2; j < root_count; j++) {
            if (j == root_best) continue;
            report_root_move(reporter, i, j, j == first_best ? 1 : number++);
            const int l = root_list[root_best].score;
            s = search_root_move(j, l, l + 1, root_depth, RootSearch::SINGLE);
            if (s == SCORE_TIMEOUT) return time_out(reporter, i);
            // A result above the best score proves the move better: it takes
            // over with its re-search's score.
            if (s <= l) continue;
            root_best = j;
            root_list[j].score = s;
            if (reporter.takeover != nullptr) reporter.takeover(entry_update(i, j, s, pv_buffer));
            const int s2 = search_root_move(j, s, SCORE_INF, root_depth, RootSearch::SINGLE);
            if (s2 == SCORE_TIMEOUT) return time_out(reporter, i);
            root_list[j].score = s2;
            report_line(reporter, i, j);
        }

        if (last_iteration(limits, start_visits,
                           std::abs(root_list[root_best].score) > MATE_THRESHOLD))
            break;
    }
    chosen_score = root_list[root_best].score;
}

// The aspiration window of a line's exact search and of a newcomer's
// re-search above the scan's score: narrower than the single line's, as with
// several lines most exact searches are of moves near the others' scores.
// An analysis's lines, in their own order, take fewest nodes at 30 to 40
// (25 to 70 measured); a level keeps the window it was measured with.
constexpr int LINE_WINDOW = 40;
constexpr int LEVEL_LINE_WINDOW = 50;

// The iterations of a search of `most` lines: the first `most` entries in
// the order of the last iteration get exact scores; each other entry is
// scanned with a zero window against the weakest of them and takes its
// place, with an exact score, when it beats it. The root list's scores and
// the lines change only when an iteration is whole, so a time-out leaves the
// last whole iteration's lines. Below the root an analysis's lines search
// in their own move order, a level's in the single line's.
void think_lines(const SearchLimits& limits, const SearchReporter& reporter, int checked) {
    LinesState& st = lines_state;
    const int most = std::min({limits.lines, root_count, MOST_LINES});
    const int64_t start_visits = visit_count;
    for (int j = 0; j < root_count; j++) st.order[j] = j;
    line_count = 0;
    // A level keeps the order and the window it was measured with.
    const RootSearch how =
        limits.elo >= LEVEL_ELO_FULL ? RootSearch::LINES : RootSearch::LEVEL_LINES;
    if (how == RootSearch::LINES) clear_line_order();
    const int window = how == RootSearch::LINES ? LINE_WINDOW : LEVEL_LINE_WINDOW;
    for (int i = 1; i <= limits.depth; i++) {
        const int root_depth = checked ? i : i - 1;
        node_count = 0;
        gen_count = 0;
        int top[MOST_LINES];
        int n = 0;
        for (int k = 0; k < root_count; k++) {
            const int j = st.order[k];
            EntryState& e = st.entries[j];
            report_root_move(reporter, i, j, k + 1);
            int s;
            if (n < most) {
                const int guess = root_list[j].score;
                s = aspiration_search(j, guess - window, guess + window, root_depth, how);
                if (s == SCORE_TIMEOUT) return time_out(reporter, i);
            } else {
                // As in the single line, any s > l beats the last line,
                // whose score is exact, so the move is a line of its own and
                // gets an exact score too.
                const int l = st.entries[top[most - 1]].score;
                s = search_root_move(j, l, l + 1, root_depth, how);
                if (s == SCORE_TIMEOUT) return time_out(reporter, i);
                e.score = s;
                if (s <= l) continue;
                s = aspiration_search(j, l, s + window, root_depth, how);
                if (s == SCORE_TIMEOUT) return time_out(reporter, i);
                e.score = s;
                if (s <= l) continue;
            }
            e.score = s;
            keep_line(e.line);
            insert_line(top, n, most, j);
        }

        // The iteration is whole: its scores and lines stand. The next one
        // searches the lines first, then the others in this one's order.
        for (int j = 0; j < root_count; j++) root_list[j].score = st.entries[j].score;
        int next_order[ROOT_LIST_SIZE];
        int order = 0;
        for (int k = 0; k < n; k++) next_order[order++] = line_entries[k] = top[k];
        for (int k = 0; k < root_count; k++) {
            const int j = st.order[k];
            if (std::find(top, top + n, j) == top + n) next_order[order++] = j;
        }
        std::copy(next_order, next_order + root_count, st.order);
        line_count = n;
        root_best = top[0];
        if (reporter.numbered_line != nullptr) {
            for (int k = 0; k < n; k++) {
                const int j = top[k];
                SearchUpdate u = entry_update(i, j, root_list[j].score, st.entries[j].line);
                u.number = k + 1;
                reporter.numbered_line(u);
            }
        }

        // A mate in line 1 leaves the other lines to deepen.
        const bool decided = std::all_of(
            top, top + n, [](int j) { return std::abs(root_list[j].score) > MATE_THRESHOLD; });
        if (last_iteration(limits, start_visits, decided)) break;
    }
    chosen_score = root_list[root_best].score;
}

// The iterations within `limits`, as the single line or as the lines.
void deepen(const SearchLimits& limits, const SearchReporter& reporter) {
    const int checked = in_check();
    search_root = history_top;
    root_best = 0;
    root_list[0].score =
        clamp_static_score(history_top->material[side_to_move] - history_top->material[other_side]);
    start_clock(limits, reporter);
    const HelperRun helpers(limits.threads);
    // However short the time, the move comes from a whole iteration.
    search_clock.wall_grace = true;
    if (limits.lines > 1) return think_lines(limits, reporter, checked);
    think_single(limits, reporter, checked);
}

// A limited level plays one of the first lines of the last whole iteration,
// by its own choice from the game's sequence.
void choose_level_line(const Strength& level) {
    int scores[MOST_LINES];
    const int n = std::min(line_count, level.lines);
    for (int k = 0; k < n; k++) scores[k] = root_list[line_entries[k]].score;
    root_best = line_entries[choose_line(scores, n, level.spread, choice_sequence)];
    chosen_score = root_list[root_best].score;
}

}  // namespace

void think(const SearchLimits& limits, const SearchReporter& reporter) {
    if (limits.elo >= LEVEL_ELO_FULL) return deepen(limits, reporter);
    // A limited level: more lines, a soft node budget and fewer iterations.
    const Strength level = strength_for_elo(limits.elo);
    SearchLimits own = limits;
    own.lines = std::max(limits.lines, level.lines);
    own.soft_nodes = level.nodes;
    own.depth = std::min(limits.depth, level.depth);
    // One thread, so that a Seed repeats the level's choices.
    own.threads = 1;
    deepen(own, reporter);
    if (line_count > 0) choose_level_line(level);
}

}  // namespace tarvik
