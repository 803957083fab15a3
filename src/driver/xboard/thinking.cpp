#include "driver/xboard/thinking.h"

#include "base/log.h"
#include "driver/input.h"
#include "driver/xboard/flags.h"
#include "notation/notation.h"

namespace tarvik {

namespace {

// The node figure of a thinking line: hundreds of nodes, in steps of 5.
int node_figure(const SearchUpdate& u) {
    return int(u.nodes / 100 * 5);
}

// The processor seconds of a thinking line.
double seconds(const SearchUpdate& u) {
    return double(u.cpu_time) / double(US_PER_SECOND);
}

// "iteration score/5 time nodes", then the SAN of the entry's move and of
// the line behind it, and a newline.
void thinking_line(const SearchUpdate& u) {
    log_printf("%d %.f %.0f %d ", u.depth, u.score / 5.0, seconds(u), node_figure(u));
    print_pv(u.move, u.line, xboard.coordinate_moves);
    log_printf("\n");
}

void takeover(const SearchUpdate& u) {
    log_printf("%d", u.depth);
    print_pv(u.move, u.line, xboard.coordinate_moves);
    log_printf(" %.f\n", double(u.score));
}

// The best entry so far with the counters, without its line.
void time_out(const SearchUpdate& u) {
    log_printf("%d %.f %.0f %d \n", u.depth, u.score / 5.0, seconds(u), node_figure(u));
}

// The solver's counters after a depth.
void mate_counters(const SearchUpdate& u) {
    log_printf("depth=%d time=%.2f stats=%ld/%ld\n", u.depth, seconds(u), long(u.generations),
               long(u.nodes));
}

// The progress pair: the thinking-line fields of the best entry with its move
// alone, then the solver's counters.
void mate_depth_done(const SearchUpdate& u) {
    thinking_line(u);
    mate_counters(u);
}

void mate_found(const SearchUpdate& u) {
    print_pv(u.move, u.line, xboard.coordinate_moves);
    log_printf(" %.3f\n", double(u.score));
}

}  // namespace

const SearchReporter XBOARD_REPORTER = {
    .thinking_line = thinking_line,
    .takeover = takeover,
    .time_out = time_out,
    .mate_depth_done = mate_depth_done,
    .mate_found = mate_found,
};

// While analysing, a GUI takes every thinking line for a line of the
// analysis: the solver's best entry so far (its first move, with no score of
// its own) is none, so only its counters are shown.
const SearchReporter XBOARD_ANALYSIS_REPORTER = {
    .thinking_line = thinking_line,
    .takeover = takeover,
    .time_out = time_out,
    .mate_depth_done = mate_counters,
    .mate_found = mate_found,
    .input_poll = [] { return analysis_input_waiting() ? SearchEvent::STOP : SearchEvent::NONE; },
};

}  // namespace tarvik
