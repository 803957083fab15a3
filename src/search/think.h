// Iterative deepening over the root list under the processor-time limit.
#pragma once

#include "base/log.h"
#include "position/board.h"
#include "search/trans_table.h"

namespace tarvik {

constexpr int ASPIRATION_WINDOW = 150;

// Every search line lives in pv_buffer. A node writes its best move, then its
// best line, and lends the rest to its child, so a line of k plies below a
// node needs about k * k / 2 slots. 65536 slots hold lines of 360 plies from
// the root; iteration 32 reaches at most 32 plies out of check, as many check
// evasions (cross-checks rarely add more) and one capture per man.
constexpr int PV_BUFFER_SIZE = 65536;

extern MoveWord* pv_buffer;
extern int depth_limit;
extern int chosen_score;
extern bool think_quiet;  // no thinking lines (the bench)

// When set, takes the place of every thinking line (another protocol's own
// lines): the iteration, the root entry and the line behind its move, or
// nullptr for the line of a search that ran out of time. The take-over
// notice has no counterpart there and is not printed.
extern void (*thinking_line_hook)(int iteration, int entry, const MoveWord* rest);

// A node's line buffer must leave room for its first slot; everything a node
// writes beyond it lies below what its children have already written.
inline void check_pv_room(const MoveWord* pv) {
    if (pv >= pv_buffer + PV_BUFFER_SIZE) fatal_check(4258);
}

// The node figure of a thinking line: hundreds of nodes, in steps of 5.
inline int node_figure() {
    return int(node_count / 100 * 5);
}

// "iteration score/5 time nodes", then the SAN of `entry`'s move and of the
// line `rest` behind it, and a newline (nothing while think_quiet).
void print_thinking_line(int iteration, int entry, const MoveWord* rest);

// Chooses the move at root_best; prints a thinking line per result.
void think();

}  // namespace tarvik
