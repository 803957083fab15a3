#include "driver/uci/go_mate.h"

#include "base/log.h"
#include "movegen/movegen.h"
#include "search/trans_table.h"

namespace tarvik {

// The solver starts from empty tables, where an earlier search's entries
// cannot cut its depths short (a mate first seen at depth d is then a mate
// in (d + 1) / 2), and leaves them empty: its horizon entries are bounds of
// its own narrow window, not of a real search.
MateStatus solve_mate(int moves, const SearchLimits& limits, const SearchReporter& reporter) {
    clear_trans_tables();
    SearchLimits mate_limits = limits;
    mate_limits.mate_moves = moves;
    const MateResult r = mate_driver(mate_limits, reporter);
    clear_trans_tables();
    switch (r.status) {
        case MateStatus::FOUND:
            root_best = r.entry;
            root_list[r.entry].score = r.score;
            break;
        case MateStatus::NONE:
            log_printf("info string no mate in %d\n", moves);
            break;
        case MateStatus::TIMED_OUT:
            log_printf("info string stopped before a mate in %d was found\n", moves);
            break;
    }
    return r.status;
}

}  // namespace tarvik
