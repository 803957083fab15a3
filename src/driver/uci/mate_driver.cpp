#include "driver/uci/mate_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/log.h"
#include "driver/uci/output.h"
#include "movegen/movegen.h"
#include "search/clock.h"
#include "search/mate.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

// The solver's depths up to a mate in `moves`, with their info lines.
bool solve_mate_in(int moves, const SearchLimits& limits) {
    mate_solver_start(limits, UCI_REPORTER);
    int64_t nodes = 0;
    const int last = 2 * std::min(moves, (MATE_DEPTH_LIMIT + 1) / 2) - 1;
    for (int d = 1; d <= last; d += 2) {
        int score;
        const int j = mate_solver_depth(d, score);
        nodes += node_count;
        if (j == MATE_TIMED_OUT) {
            log_printf("info string stopped before a mate in %d was found\n", moves);
            return false;
        }
        if (j >= 0) {
            root_best = j;
            root_list[j].score = score;
            print_mate_info(d, (d + 1) / 2, root_list[j].move, nodes);
            return true;
        }
        print_depth_info(d, nodes);
    }
    log_printf("info string no mate in %d\n", moves);
    return false;
}

}  // namespace

// The solver starts from empty tables, where an earlier search's entries
// cannot cut its depths short (a mate first seen at depth d is then a mate
// in (d + 1) / 2), and leaves them empty: its horizon entries are bounds of
// its own narrow window, not of a real search.
bool solve_mate(int moves, const SearchLimits& limits) {
    clear_trans_tables();
    const bool found = solve_mate_in(moves, limits);
    clear_trans_tables();
    return found;
}

}  // namespace tarvik
