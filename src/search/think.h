// Iterative deepening over the root list within a search's limits: its
// iterations, processor time, wall-clock deadlines and nodes.
#pragma once

#include "base/log.h"
#include "position/board.h"
#include "search/limits.h"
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

// A search of more than one line (SearchLimits::lines, at most MOST_LINES)
// leaves the root entries of the last whole iteration's lines here, best
// first, their exact scores in root_list; root_best is the first.
constexpr int MOST_LINES = ROOT_LIST_SIZE;
extern int line_count;
extern int line_entries[MOST_LINES];

// A node's line buffer must leave room for its first slot; everything a node
// writes beyond it lies below what its children have already written.
inline void check_pv_room(const MoveWord* pv) {
    if (pv >= pv_buffer + PV_BUFFER_SIZE) fatal_check(4258);
}

// Chooses the move at root_best within `limits`, and tells `reporter` each
// result.
void think(const SearchLimits& limits, const SearchReporter& reporter);

}  // namespace tarvik
