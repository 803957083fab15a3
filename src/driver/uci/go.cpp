#include "driver/uci/go.h"

#include <algorithm>
#include <climits>
#include <cstdio>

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
#include "search/think.h"

namespace tarvik {

namespace {

// The clock test books time in steps of 0.1 s, so a search ends up to a step
// past its limit: movetime keeps that much in hand.
constexpr int MOVETIME_MARGIN_MS = 150;

constexpr int NOT_GIVEN = INT_MIN;  // a number go did not name; any given one lies above

struct GoLimits {
    int wtime = NOT_GIVEN, btime = NOT_GIVEN, movetime = NOT_GIVEN;
    int depth = 0, mate = 0;
    bool infinite = false;
};

GoLimits parse_go() {
    GoLimits g;
    for (int i = 1; i < token_count; i++) {
        const char* key = tokens[i];
        if (is(key, "infinite")) {
            g.infinite = true;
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

// The clock rule (clock_time_limit: a twentieth of the engine's own clock,
// in whole seconds), or movetime in whole seconds that end within it; with
// neither, the search runs until stop or its depth.
SearchLimits search_limits(const GoLimits& g) {
    SearchLimits limits = {ANALYZE_TIME_LIMIT, SEARCH_DEPTH};
    const int own = side_to_move == WHITE ? g.wtime : g.btime;
    if (own != NOT_GIVEN) {
        const int centiseconds = std::max(own, 0) / 10;
        limits.time = std::min(limits.time, clock_time_limit(centiseconds));
    }
    if (g.movetime != NOT_GIVEN) {
        const int ms = std::max(g.movetime - MOVETIME_MARGIN_MS, 0);
        limits.time = std::min(limits.time, ms / 1000);
    }
    if (g.depth != 0) limits.depth = std::clamp(g.depth, 1, SEARCH_DEPTH);
    return limits;
}

// The search that `g` asks for, or none: its move is the best root entry.
// Then, for go infinite, the wait for stop.
void run_search(const GoLimits& g, const SearchLimits& limits) {
    const bool timed =
        g.movetime != NOT_GIVEN || (side_to_move == WHITE ? g.wtime : g.btime) != NOT_GIVEN;
    if (root_count == 0) {
        log_printf("info depth 0 score %s\n", in_check() ? "mate 0" : "cp 0");
    } else if (g.mate > 0) {
        solve_mate(g.mate, limits);
    } else if (root_count == 1 && timed) {
        root_list[0].score = 0;  // forced: no search, as the game's turn does
    } else {
        think(limits, UCI_REPORTER);
    }
    if (g.infinite && stop_request == StopRequest::NONE) read_during_search(true);
}

}  // namespace

void go() {
    const GoLimits g = parse_go();
    gen_root_moves();
    const SearchLimits limits = search_limits(g);
    start_search_output();
    stop_request = StopRequest::NONE;
    run_search(g, limits);
    if (stop_request == StopRequest::QUIT) end_program(0);

    if (root_count == 0) {
        log_printf("bestmove 0000\n");
        return;
    }
    const RootMove& best = root_list[root_best];
    move_to_standard_coord(best.move);
    log_printf("bestmove %s\n", move_text);
    remember_answer(best.move, best.score);
}

}  // namespace tarvik
