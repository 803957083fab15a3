#include "driver/uci/mate_driver.h"

#include "base/log.h"
#include "movegen/movegen.h"
#include "search/mate.h"
#include "search/trans_table.h"

namespace tarvik {

// The solver starts from empty tables, where an earlier search's entries
// cannot cut its depths short (a mate first seen at depth d is then a mate
// in (d + 1) / 2), and leaves them empty: its horizon entries are bounds of
// its own narrow window, not of a real search.
bool solve_mate(int moves, const SearchLimits& limits, const SearchReporter& reporter) {
    clear_trans_tables();
    SearchLimits mate_limits = limits;
    mate_limits.mate_moves = moves;
    const MateResult r = mate_driver(mate_limits, reporter);
    clear_trans_tables();
    if (r.entry == MATE_TIMED_OUT) {
        log_printf("info string stopped before a mate in %d was found\n", moves);
    } else if (r.entry == MATE_NOT_FOUND) {
        log_printf("info string no mate in %d\n", moves);
    } else {
        root_best = r.entry;
        root_list[r.entry].score = r.score;
    }
    return r.entry >= 0;
}

}  // namespace tarvik
