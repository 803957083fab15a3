#include "driver/uci/go.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "base/log.h"
#include "driver/time_rules.h"
#include "driver/uci/game_record.h"
#include "driver/uci/go_mate.h"
#include "driver/uci/input_queue.h"
#include "driver/uci/options.h"
#include "driver/uci/output.h"
#include "driver/words.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/threads.h"

namespace tarvik {

namespace {

// The input is read this often while a search runs, besides the processor
// time's steps: a stop is answered within a few milliseconds.
constexpr int64_t INPUT_POLL_US = 5000;

struct GoLimits {
    int64_t wtime = NOT_GIVEN, btime = NOT_GIVEN, winc = NOT_GIVEN, binc = NOT_GIVEN;
    int64_t movestogo = NOT_GIVEN, movetime = NOT_GIVEN, nodes = NOT_GIVEN, depth = NOT_GIVEN;
    int64_t mate = NOT_GIVEN;
    bool infinite = false, ponder = false;
    int searchmoves = 0, searchmoves_end = 0;  // the tokens of the moves it names
    const char* unreadable = nullptr;          // the first limit named without a number
};

// The go being answered: its words, whether it still ponders (a go ponder
// before its ponderhit), the limit named without a number that its
// ponderhit is to report, and the stop or quit that ended its search.
struct GoState {
    GoLimits limits;
    bool pondering = false;
    const char* missing = nullptr;
    SearchEvent stop = SearchEvent::NONE;
};
GoState go_state;

// The GUI's lag as the clocks show it: what the mover's clock lost over its
// last timed answer beyond the time the engine took, kept from one go to
// the next. The Move Overhead is a floor under it.
struct LagWatch {
    bool valid = false;  // the last answer was a timed one
    bool white = false;
    int64_t clock = 0, inc = 0, spent = 0;  // milliseconds
    int64_t lag = 0;
};
LagWatch lag_watch;

bool is_go_word(const char* word) {
    for (const char* w : {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "mate",
                          "movetime", "infinite", "ponder", "searchmoves"}) {
        if (is(word, w)) return true;
    }
    return false;
}

// Every number of a go is clamped to this size: over 30,000 years in
// milliseconds, more nodes than any search visits, and far enough from the
// ends of int64_t that the clock's sums and products (microseconds, a
// control's increments) cannot overflow.
constexpr int64_t GO_NUMBER_BOUND = 1'000'000'000'000'000;

// A whole number, all of `text`, clamped to GO_NUMBER_BOUND.
bool read_count(const char* text, int64_t& value) {
    char* end;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0') return false;
    value = std::clamp<long long>(v, -GO_NUMBER_BOUND, GO_NUMBER_BOUND);
    return true;
}

GoLimits parse_go() {
    GoLimits g;
    for (int i = 1; i < token_count; i++) {
        const char* key = tokens[i];
        if (is(key, "infinite") || is(key, "ponder")) {
            (is(key, "infinite") ? g.infinite : g.ponder) = true;
            continue;
        }
        if (is(key, "searchmoves")) {
            g.searchmoves = i + 1;
            while (i + 1 < token_count && !is_go_word(tokens[i + 1])) i++;
            g.searchmoves_end = i + 1;
            continue;
        }
        int64_t* field = is(key, "wtime")       ? &g.wtime
                         : is(key, "btime")     ? &g.btime
                         : is(key, "winc")      ? &g.winc
                         : is(key, "binc")      ? &g.binc
                         : is(key, "movestogo") ? &g.movestogo
                         : is(key, "movetime")  ? &g.movetime
                         : is(key, "nodes")     ? &g.nodes
                         : is(key, "depth")     ? &g.depth
                         : is(key, "mate")      ? &g.mate
                                                : nullptr;
        if (field == nullptr) continue;
        if (i + 1 < token_count && read_count(tokens[i + 1], *field)) {
            i++;
        } else if (g.unreadable == nullptr) {
            g.unreadable = key;
        }
    }
    return g;
}

// Whether `g` names a clock of either side, an increment or moves to go.
bool names_a_clock(const GoLimits& g) {
    return g.wtime != NOT_GIVEN || g.btime != NOT_GIVEN || g.winc != NOT_GIVEN ||
           g.binc != NOT_GIVEN || g.movestogo != NOT_GIVEN;
}

// The limit of `g` that the mover's time lacks: a word without its number,
// or the mover's clock where the go names the clocks; nullptr for none.
const char* missing_limit(const GoLimits& g) {
    if (g.unreadable != nullptr) return g.unreadable;
    const bool white = side_to_move == WHITE;
    if ((white ? g.wtime : g.btime) == NOT_GIVEN && names_a_clock(g)) {
        return white ? "wtime" : "btime";
    }
    return nullptr;
}

void report_missing(const char* missing) {
    if (missing == nullptr) return;
    log_printf("info string go without a readable %s: searching at most %" PRId64 " ms\n", missing,
               FALLBACK_MS);
}

// The limits of the search that `g` asks for, its time counted from
// `start`: no processor-time limit, the go's depth and nodes, and its time
// on the wall clock (none for go infinite; for go ponder, from its
// ponderhit). MultiPV's lines and the options' level.
SearchLimits search_limits(const GoLimits& g, int64_t start) {
    SearchLimits limits = {.start = start,
                           .poll_step = INPUT_POLL_US,
                           .ponder = g.ponder,
                           .lines = option_value(MULTI_PV),
                           .elo = level_elo(),
                           .threads = search_threads()};
    if (!g.infinite) {
        const bool white = side_to_move == WHITE;
        const GoClock clock = {.own = white ? g.wtime : g.btime,
                               .inc = white ? g.winc : g.binc,
                               .movestogo = g.movestogo,
                               .movetime = g.movetime,
                               .fallback = missing_limit(g) != nullptr};
        const GoTime time =
            go_time_limits(clock, option_value(MOVE_OVERHEAD), lag_watch.lag, g.ponder);
        limits.wall_time = time.wall_time;
        limits.soft_time = time.soft_time;
    }
    if (g.depth != NOT_GIVEN) limits.depth = int(std::clamp<int64_t>(g.depth, 1, SEARCH_DEPTH));
    if (g.nodes != NOT_GIVEN) limits.nodes = std::max<int64_t>(g.nodes, 1);
    return limits;
}

// The root list keeps only the moves that searchmoves names; with none of
// them legal it stays whole.
void restrict_root_list(const GoLimits& g) {
    if (g.searchmoves == 0) return;
    bool named[ROOT_LIST_SIZE] = {};
    int kept = 0;
    for (int i = g.searchmoves; i < g.searchmoves_end; i++) {
        const int j = find_uci_move(tokens[i]);
        if (j < 0) {
            log_printf("info string searchmoves: %s is not legal here\n", tokens[i]);
        } else if (!named[j]) {
            named[j] = true;
            kept++;
        }
    }
    if (kept == 0) {
        log_printf("info string searchmoves names no legal move, all are searched\n");
        return;
    }
    int n = 0;
    for (int j = 0; j < root_count; j++) {
        if (named[j]) root_list[n++] = root_list[j];
    }
    root_count = n;
}

// What the input poll found, for the go being answered: a stop or quit ends
// it, a ponderhit its pondering (outside pondering it means nothing).
void take_event(SearchEvent e) {
    GoState& state = go_state;
    if (e == SearchEvent::STOP || e == SearchEvent::QUIT) {
        state.stop = e;
    } else if (e == SearchEvent::PONDERHIT && state.pondering) {
        state.pondering = false;
        reply_played();
        if (!state.limits.infinite) report_missing(state.missing);
    }
}

// The input poll of go's searches; the clock applies the ponderhit.
SearchEvent poll_go_input() {
    const SearchEvent e = read_during_search(false);
    take_event(e);
    return e;
}

// After the search of go infinite or of a go ponder without its ponderhit:
// the wait for stop, or for the ponderhit of a go that is not infinite.
void wait_for_the_end() {
    while (true) {
        const bool pondering = go_state.pondering;
        const SearchEvent e = read_during_search(true);
        take_event(e);
        if (e != SearchEvent::PONDERHIT || (pondering && !go_state.limits.infinite)) return;
    }
}

// No mate, so the move comes from a search, as the time rules say after the
// solver's time.
void search_without_mate(const GoLimits& g, const SearchLimits& limits,
                         const SearchReporter& reporter) {
    const MateSpent spent = {.stopped = go_state.stop != SearchEvent::NONE,
                             .cpu_time = search_clock.cpu_elapsed,
                             .wall_time = wall_now() - limits.start};
    const bool named = g.depth != NOT_GIVEN || g.nodes != NOT_GIVEN || g.infinite;
    const AfterMate next = after_mate_search(limits, named, spent);
    think(next.limits, next.reads_input ? reporter : uci_reporter(nullptr));
}

// The search that `g` asks for, or none: its move is the best root entry.
// Then, for go infinite and a go ponder without its ponderhit, the wait for
// stop or ponderhit.
void run_search(const GoLimits& g, const SearchLimits& limits) {
    const SearchReporter reporter = uci_reporter(poll_go_input);
    if (position_refused()) {
        log_printf("info string no position is set up, so no move\n");
    } else if (root_count == 0) {
        // Mated or stalemated: the result is known, whatever the model says.
        log_printf("info depth 0 score %s", in_check() ? "mate 0" : "cp 0");
        if (option_value(SHOW_WDL)) log_printf(in_check() ? " wdl 0 0 1000" : " wdl 0 1000 0");
        log_printf("\n");
    } else if (g.mate > 0) {
        const int moves = int(std::min<int64_t>(g.mate, INT_MAX));
        const MateStatus found = solve_mate(moves, limits, reporter);
        if (found != MateStatus::FOUND && go_state.stop != SearchEvent::QUIT) {
            search_without_mate(g, limits, reporter);
        }
    } else if (root_count == 1 && timed(limits)) {
        // Forced: a level has nothing to choose, so its sequence is not drawn from.
        SearchLimits forced = limits;
        forced.depth = FORCED_MOVE_DEPTH;
        forced.elo = LEVEL_ELO_FULL;
        think(forced, reporter);
    } else {
        think(limits, reporter);
    }
    if ((g.infinite || go_state.pondering) && go_state.stop == SearchEvent::NONE) {
        wait_for_the_end();
    }
}

}  // namespace

void go() {
    GoState& state = go_state;
    state.limits = parse_go();
    const GoLimits& g = state.limits;
    if (!position_refused()) {
        gen_root_moves();
        restrict_root_list(g);
    }
    state.pondering = g.ponder;
    if (state.pondering) hold_back_reply();
    const bool white = side_to_move == WHITE;
    const int64_t own = white ? g.wtime : g.btime;
    LagWatch& w = lag_watch;
    if (!g.ponder && own != NOT_GIVEN && w.valid && w.white == white) {
        w.lag = watch_lag(w.lag, w.clock, w.inc, w.spent, own);
    }
    const int64_t start = input.read_at;
    const SearchLimits limits = search_limits(g, start);
    state.missing = missing_limit(g);
    if (!g.ponder && !g.infinite) report_missing(state.missing);
    start_search_output();
    state.stop = SearchEvent::NONE;
    run_search(g, limits);
    if (state.stop == SearchEvent::QUIT) end_program(0);

    if (position_refused() || root_count == 0) {
        log_printf("bestmove 0000\n");
    } else {
        const RootMove& best = root_list[root_best];
        print_bestmove(best.move);
        // A pondering that ended without its ponderhit answered nothing.
        if (!state.pondering) remember_answer(best.move, best.score);
    }
    state.pondering = false;
    const int64_t inc = white ? g.winc : g.binc;
    w.valid = own != NOT_GIVEN && !g.ponder && !g.infinite;
    w.white = white;
    w.clock = own;
    w.inc = inc == NOT_GIVEN ? 0 : inc;
    w.spent = (wall_now() - start) / US_PER_MS;
}

}  // namespace tarvik
