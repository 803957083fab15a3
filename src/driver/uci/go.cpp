#include "driver/uci/go.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>

#include "base/log.h"
#include "driver/time_rules.h"
#include "driver/uci/game_record.h"
#include "driver/uci/input_queue.h"
#include "driver/uci/mate_driver.h"
#include "driver/uci/output.h"
#include "driver/words.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/think.h"

namespace tarvik {

namespace {

// The clock test books time in steps of 0.1 s, so a search ends up to a step
// past its limit: movetime keeps that much in hand.
constexpr int MOVETIME_MARGIN_MS = 150;
// The search that answers a go mate without a mate when the go names no
// limit of its own, and the one after a stop or the solver's time.
constexpr SearchLimits NO_MATE_SEARCH = {1, SEARCH_DEPTH};
constexpr SearchLimits CUT_MATE_SEARCH = {1, 4};

constexpr int NOT_GIVEN = INT_MIN;  // a number go did not name; any given one lies above

struct GoLimits {
    int wtime = NOT_GIVEN, btime = NOT_GIVEN, movetime = NOT_GIVEN;
    int depth = 0, mate = 0;
    bool infinite = false, ponder = false;
    int searchmoves = 0, searchmoves_end = 0;  // the tokens of the moves it names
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
        int* field = is(key, "wtime")      ? &g.wtime
                     : is(key, "btime")    ? &g.btime
                     : is(key, "movetime") ? &g.movetime
                     : is(key, "depth")    ? &g.depth
                     : is(key, "mate")     ? &g.mate
                                           : nullptr;
        // winc, binc and movestogo take no part in the time rule.
        int value;
        if (field != nullptr && i + 1 < token_count && read_int(tokens[i + 1], value)) {
            *field = std::max(value, NOT_GIVEN + 1);
            i++;
        }
    }
    return g;
}

bool timed(const GoLimits& g) {
    return g.movetime != NOT_GIVEN || (side_to_move == WHITE ? g.wtime : g.btime) != NOT_GIVEN;
}

// The clock rule (clock_time_limit: a twentieth of the engine's own clock,
// in whole seconds), or movetime in whole seconds that end within it; with
// neither, the search runs until stop or its depth. go ponder has no time
// limit until its ponderhit.
SearchLimits search_limits(const GoLimits& g) {
    SearchLimits limits = {ANALYZE_TIME_LIMIT, SEARCH_DEPTH};
    const int own = side_to_move == WHITE ? g.wtime : g.btime;
    if (own != NOT_GIVEN && !g.ponder) {
        const int centiseconds = std::max(own, 0) / 10;
        limits.time = std::min(limits.time, clock_time_limit(centiseconds));
    }
    if (g.movetime != NOT_GIVEN && !g.ponder) {
        const int ms = std::max(g.movetime - MOVETIME_MARGIN_MS, 0);
        limits.time = std::min(limits.time, ms / 1000);
    }
    if (g.depth != 0) limits.depth = std::clamp(g.depth, 1, SEARCH_DEPTH);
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
    if (stop_request != StopRequest::NONE || cpu_elapsed > double(limits.time)) {
        think(CUT_MATE_SEARCH, UCI_DEAF_REPORTER);
    } else if (!timed(g) && g.depth == 0 && !g.infinite) {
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
        if (!solve_mate(g.mate, limits) && stop_request != StopRequest::QUIT) {
            search_without_mate(g, limits);
        }
    } else if (root_count == 1 && timed(g) && !g.ponder) {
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
    time_limit = int(cpu_elapsed) + search_limits(g).time;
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
    const SearchLimits limits = search_limits(g);
    start_search_output();
    stop_request = StopRequest::NONE;
    run_search(g, limits);
    if (stop_request == StopRequest::QUIT) end_program(0);

    if (position_refused() || root_count == 0) {
        log_printf("bestmove 0000\n");
    } else {
        const RootMove& best = root_list[root_best];
        print_bestmove(best.move);
        remember_answer(best.move, best.score);
    }
    if (pondering) reply_not_played();
    pondering = false;
}

}  // namespace tarvik
