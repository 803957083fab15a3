// Iterative deepening over the root list within a search's limits: its
// iterations, processor time, wall-clock deadlines and nodes.
#pragma once

#include "position/board.h"
#include "search/limits.h"
#include "search/line_buffer.h"
#include "search/trans_table.h"

namespace tarvik {

constexpr int ASPIRATION_WINDOW = 150;

extern constinit thread_local int chosen_score;

// A search of more than one line (SearchLimits::lines, at most MOST_LINES)
// leaves the root entries of the last whole iteration's lines here, best
// first, their exact scores in root_list; root_best is the first.
constexpr int MOST_LINES = ROOT_LIST_SIZE;
extern constinit thread_local int line_count;
extern constinit thread_local int line_entries[MOST_LINES];

// Chooses the move at root_best within `limits`, and tells `reporter` each
// result; a limited level (limits.elo) searches within its own strength and
// leaves its choice among its lines there, chosen_score being its score.
void think(const SearchLimits& limits, const SearchReporter& reporter);

}  // namespace tarvik
