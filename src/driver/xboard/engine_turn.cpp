#include "driver/xboard/engine_turn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/log.h"
#include "driver/input.h"
#include "driver/journal.h"
#include "driver/time_rules.h"
#include "driver/xboard/flags.h"
#include "driver/xboard/thinking.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/mate.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

EngineTurn turn;

namespace {

// A searched turn reports its wall time; a forced one needs no search.
void choose_move() {
    if (root_count == 1) {
        log_printf("\nforced!\n");
        root_best = 0;
        root_list[0].score = 0;
        return;
    }
    std::time_t start = std::time(nullptr);
    think(xboard_turn_limits(turn.time, turn.depth_limit, input.read_at), XBOARD_REPORTER);
    std::time_t end = std::time(nullptr);
    int wall_time = int(std::difftime(end, start)) + 1;
    turn.game_time_used += wall_time;
    log_printf("\nWallTime=%d GameTimeUsed=%d\n", wall_time, turn.game_time_used);
}

// Counts the turns in a row whose chosen score is lost; the fifth resigns:
// the words for the user, then the protocol's resign, which ends the game
// for the GUI or match manager. True when it resigned.
bool apply_resign_rule() {
    if (chosen_score >= RESIGN_THRESHOLD) {
        turn.resign_count = 0;
        return false;
    }
    if (turn.resign_count > 1) log_printf("tarvik thinking about resigning ..\n");
    turn.resign_count++;
    if (turn.resign_count != RESIGN_TURNS) return false;
    log_printf("\ntarvik resigns\n\n");
    log_printf("\ncomputer resigns\n");
    log_printf("resign\n");
    xboard.force_mode = 1;
    return true;
}

}  // namespace

void engine_turn() {
    choose_move();
    // A move after the resignation would come after the game's end.
    if (apply_resign_rule()) return;
    const RootMove& chosen = root_list[root_best];
    move_to_san(chosen.move);
    char san[MOVE_TEXT_SIZE];
    std::memcpy(san, move_text, sizeof san);
    if (xboard.coordinate_moves) move_to_standard_coord(chosen.move);
    log_printf("\n");
    log_printf("\nmove %s\n", move_text);
    journal_append(621, 623, "%7s tarvik %.3f\n", san, double(chosen.score));
}

void analysis_search() {
    gen_root_moves();
    if (root_count == 0) return;  // the pass has announced the finished game
    if (analysis_input_waiting()) return;
    // The solver gets a budget of its own: analysis's limit would let it run
    // for ever where there is no forced mate.
    mate_driver({.cpu_time = ANALYSIS_MATE_SECONDS * US_PER_SECOND}, XBOARD_ANALYSIS_REPORTER);
    // The solver's horizon entries are bounds of its own narrow window, not of
    // a real search: think starts from empty tables, as a search of the
    // position alone would.
    clear_trans_tables();
    think({.depth = SEARCH_DEPTH}, XBOARD_ANALYSIS_REPORTER);
}

}  // namespace tarvik
