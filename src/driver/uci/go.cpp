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
#include "driver/uci/input_queue.h"
#include "driver/uci/mate_driver.h"
#include "driver/uci/options.h"
#include "driver/uci/output.h"
#include "driver/words.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/think.h"

namespace tarvik {

namespace {

// A go whose own clock is missing or unreadable searches this long.
constexpr int64_t FALLBACK_MS = 1000;
// The input is read this often while a search runs, besides the processor
// time's steps: a stop is answered within a few milliseconds.
constexpr int64_t INPUT_POLL_US = 5000;
// The search that answers a go mate without a mate when the go names no
// limit of its own, and the one after a stop or the solver's time.
constexpr SearchLimits NO_MATE_SEARCH = {1, SEARCH_DEPTH};
constexpr SearchLimits CUT_MATE_SEARCH = {1, 4};

constexpr int64_t NOT_GIVEN = LLONG_MIN;  // a number go did not name; any given one lies above

struct GoLimits {
    int64_t wtime = NOT_GIVEN, btime = NOT_GIVEN, winc = NOT_GIVEN, binc = NOT_GIVEN;
    int64_t movestogo = NOT_GIVEN, movetime = NOT_GIVEN, nodes = NOT_GIVEN, depth = NOT_GIVEN;
    int64_t mate = NOT_GIVEN;
    bool infinite = false, ponder = false;
    int searchmoves = 0, searchmoves_end = 0;  // the tokens of the moves it names
    const char* unreadable = nullptr;          // the first limit named without a number
};

GoLimits go_limits;      // of the go being answered
bool pondering = false;  // go ponder before its ponderhit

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

// The GUI's lag as the clocks show it: what the mover's clock lost over its
// last timed answer beyond the time the engine took, kept from one go to
// the next. The Move Overhead is a floor under it.
struct LastAnswer {
    bool valid = false;
    bool white;
    int64_t clock, inc, spent;  // milliseconds
};
LastAnswer last_answer;
int64_t seen_lag = 0;
constexpr int64_t MOST_LAG_MS = 1000;  // more is no lag but another game

int64_t move_overhead() {
    return std::max<int64_t>(option_value(MOVE_OVERHEAD), seen_lag);
}

// What the clocks of `g` say of the lag since the last timed answer; a
// quick rise is followed at once, a fall slowly.
void watch_lag(const GoLimits& g) {
    const bool white = side_to_move == WHITE;
    const int64_t own = white ? g.wtime : g.btime;
    const LastAnswer& a = last_answer;
    if (own == NOT_GIVEN || !a.valid || a.white != white) return;
    const int64_t lost = a.clock + a.inc - own - a.spent;
    if (lost < 0 || lost > MOST_LAG_MS) return;
    seen_lag = std::max(lost, (3 * seen_lag + lost) / 4);
}

// What one move may take on a clock, in milliseconds.
struct MoveTime {
    int64_t target;  // on average
    int64_t most;    // never more
};

// The time of one move on a clock of `left` ms with `inc` ms a move and
// `togo` moves to the next control (NOT_GIVEN: to the end of the game): an
// even share of the clock and of the increments to come, less the overhead
// of each of those moves, and never more than a fifth of the clock after
// this move's overhead (most of it before the last move of a control). The
// search stops at three times that, and never past half the clock.
MoveTime plan_move_time(int64_t left, int64_t inc, int64_t togo) {
    const int64_t overhead = move_overhead();
    const int64_t usable = std::max<int64_t>(left - overhead, 0);
    const int64_t moves = std::min<int64_t>(togo > 0 ? togo : CLOCK_SHARE_MOVES, CLOCK_SHARE_MOVES);
    inc = std::max<int64_t>(inc, 0);
    const bool last = moves == 1;
    const int64_t pool = left + inc * (moves - 1) - overhead * (moves + 1);
    const int64_t share = std::max<int64_t>(pool, 0) / moves;
    const int64_t target = std::min(share, last ? usable * 8 / 10 : usable / 5);
    return {target, std::min(target * 3, last ? usable * 9 / 10 : usable / 2)};
}

// Whether `g` names a clock of either side, an increment or moves to go.
bool names_a_clock(const GoLimits& g) {
    return g.wtime != NOT_GIVEN || g.btime != NOT_GIVEN || g.winc != NOT_GIVEN ||
           g.binc != NOT_GIVEN || g.movestogo != NOT_GIVEN;
}

// The wall-clock limits of `g` into `limits`, counted from `start`; none for
// go infinite and for go ponder before its ponderhit. A clock without the
// mover's own, or a limit without a readable number, is reported and
// searched for FALLBACK_MS.
void set_go_clock(const GoLimits& g, int64_t start, SearchLimits& limits) {
    limits.deadline = limits.soft_deadline = 0;
    if (g.infinite || g.ponder) return;
    const bool white = side_to_move == WHITE;
    const int64_t own = white ? g.wtime : g.btime;
    int64_t most = NOT_GIVEN;
    if (own != NOT_GIVEN) {
        const int64_t inc = white ? g.winc : g.binc;
        const MoveTime t = plan_move_time(own, inc == NOT_GIVEN ? 0 : inc, g.movestogo);
        most = t.most;
        // Each iteration takes about twice as long as all before it: none
        // starts past half the target, so that a move takes the target on
        // average.
        limits.soft_deadline = start + std::max<int64_t>(t.target, 1) * 500;
    }
    if (g.movetime != NOT_GIVEN) {
        const int64_t ms = std::max(g.movetime - move_overhead(), g.movetime / 2);
        most = most == NOT_GIVEN ? ms : std::min(most, ms);
    }
    const char* missing = g.unreadable;
    if (missing == nullptr && own == NOT_GIVEN && names_a_clock(g))
        missing = white ? "wtime" : "btime";
    if (missing != nullptr) {
        log_printf("info string go without a readable %s: searching at most %" PRId64 " ms\n",
                   missing, FALLBACK_MS);
        most = most == NOT_GIVEN ? FALLBACK_MS : std::min(most, FALLBACK_MS);
    }
    // A deadline already past stops the search once its first iteration is done.
    if (most != NOT_GIVEN) limits.deadline = start + std::max<int64_t>(most, 0) * 1000;
}

// The limits of the search that `g` asks for, its time counted from
// `start`. The processor-time limit is analysis's: in effect none.
SearchLimits search_limits(const GoLimits& g, int64_t start) {
    SearchLimits limits = {
        .time = ANALYZE_TIME_LIMIT, .depth = SEARCH_DEPTH, .poll_step = INPUT_POLL_US};
    if (g.depth != NOT_GIVEN) limits.depth = int(std::clamp<int64_t>(g.depth, 1, SEARCH_DEPTH));
    if (g.nodes != NOT_GIVEN) limits.nodes = std::max<int64_t>(g.nodes, 1);
    set_go_clock(g, start, limits);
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

// No mate, so the move comes from a search: within the go's other limits,
// or a short one where it names none; after a stop, or when the solver used
// the go's time, a shorter one that reads no input.
void search_without_mate(const GoLimits& g, const SearchLimits& limits) {
    const bool time_used = search_clock.cpu_elapsed > double(limits.time) ||
                           (limits.deadline != 0 && wall_now() >= limits.deadline);
    if (stop_request != StopRequest::NONE || time_used) {
        think(CUT_MATE_SEARCH, UCI_DEAF_REPORTER);
    } else if (limits.deadline == 0 && g.depth == NOT_GIVEN && g.nodes == NOT_GIVEN &&
               !g.infinite) {
        think(NO_MATE_SEARCH, UCI_REPORTER);
    } else {
        think(limits, UCI_REPORTER);
    }
}

// The search that `g` asks for, or none: its move is the best root entry.
// Then, for go infinite and a go ponder without its ponderhit, the wait for
// stop or ponderhit.
void run_search(const GoLimits& g, const SearchLimits& limits) {
    if (position_refused()) {
        log_printf("info string no position is set up, so no move\n");
    } else if (root_count == 0) {
        log_printf("info depth 0 score %s\n", in_check() ? "mate 0" : "cp 0");
    } else if (g.mate > 0) {
        const int moves = int(std::min<int64_t>(g.mate, INT_MAX));
        if (!solve_mate(moves, limits) && stop_request != StopRequest::QUIT) {
            search_without_mate(g, limits);
        }
    } else if (root_count == 1 && limits.deadline != 0) {
        root_list[0].score = 0;  // forced: no search, as the game's turn does
    } else {
        think(limits, UCI_REPORTER);
    }
    if ((g.infinite || pondering) && stop_request == StopRequest::NONE) read_during_search(true);
}

}  // namespace

bool take_ponderhit() {
    if (!pondering) return false;
    pondering = false;
    reply_played();
    GoLimits g = go_limits;
    g.ponder = false;
    SearchLimits limits;
    const int64_t now = wall_now();
    set_go_clock(g, now, limits);
    // The pondering has done the work of the iterations before: on a clock,
    // the move takes its target time (twice the soft deadline's), not the
    // hard limit that an iteration begun while pondering would run into.
    if (limits.soft_deadline != 0 && limits.deadline != 0) {
        limits.deadline = std::min(limits.deadline, now + 2 * (limits.soft_deadline - now));
    }
    search_clock.wall_deadline = limits.deadline;
    search_clock.soft_deadline = limits.soft_deadline;
    return !g.infinite;
}

void go() {
    go_limits = parse_go();
    const GoLimits& g = go_limits;
    if (!position_refused()) {
        gen_root_moves();
        restrict_root_list(g);
    }
    pondering = g.ponder;
    if (pondering) hold_back_reply();
    if (!g.ponder) watch_lag(g);
    const SearchLimits limits = search_limits(g, uci_line_read_at);
    start_search_output();
    stop_request = StopRequest::NONE;
    run_search(g, limits);
    if (stop_request == StopRequest::QUIT) end_program(0);

    if (position_refused() || root_count == 0) {
        log_printf("bestmove 0000\n");
    } else {
        const RootMove& best = root_list[root_best];
        print_bestmove(best.move);
        // A pondering that ended without its ponderhit answered nothing.
        if (!pondering) remember_answer(best.move, best.score);
    }
    pondering = false;
    const bool white = side_to_move == WHITE;
    const int64_t own = white ? g.wtime : g.btime;
    const int64_t inc = white ? g.winc : g.binc;
    last_answer = {own != NOT_GIVEN && !g.ponder && !g.infinite, white, own,
                   inc == NOT_GIVEN ? 0 : inc, (wall_now() - uci_line_read_at) / 1000};
}

}  // namespace tarvik
