#include "driver/xboard/thinking.h"

#include "base/log.h"
#include "driver/input.h"
#include "driver/xboard/commands.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/think.h"

namespace tarvik {

namespace {

// The node figure of a thinking line: hundreds of nodes, in steps of 5.
int node_figure() {
    return int(node_count / 100 * 5);
}

// "iteration score/5 time nodes", then the SAN of `entry`'s move and of the
// line `rest` behind it, and a newline.
void thinking_line(int iteration, int entry, const MoveWord* rest) {
    log_printf("%d %.f %.0f %d ", iteration, root_list[entry].score / 5.0, cpu_elapsed,
               node_figure());
    print_pv(root_list[entry].move, rest, coordinate_moves);
    log_printf("\n");
}

void takeover(int iteration, int entry, int score) {
    log_printf("%d", iteration);
    print_pv(root_list[entry].move, pv_buffer, coordinate_moves);
    log_printf(" %.f\n", double(score));
}

// The best entry so far with the counters, without its line.
void time_out(int iteration) {
    log_printf("%d %.f %.0f %d \n", iteration, root_list[root_best].score / 5.0, cpu_elapsed,
               node_figure());
}

// The progress pair: the thinking-line fields of the best entry with its move
// alone, then the solver's counters.
void mate_depth_done(int d) {
    static const MoveWord no_line[1] = {MOVE_NONE};
    thinking_line(d, root_best, no_line);
    log_printf("depth=%d time=%.2f stats=%ld/%ld\n", d, cpu_elapsed, long(gen_count),
               long(node_count));
}

void mate_found(int entry, int score) {
    print_pv(root_list[entry].move, pv_buffer, coordinate_moves);
    log_printf(" %.3f\n", double(score));
}

}  // namespace

const SearchReporter XBOARD_REPORTER = {
    .thinking_line = thinking_line,
    .takeover = takeover,
    .time_out = time_out,
    .mate_depth_done = mate_depth_done,
    .mate_found = mate_found,
};

const SearchReporter XBOARD_ANALYSIS_REPORTER = {
    .thinking_line = thinking_line,
    .takeover = takeover,
    .time_out = time_out,
    .mate_depth_done = mate_depth_done,
    .mate_found = mate_found,
    .input_waiting = analysis_input_waiting,
};

}  // namespace tarvik
