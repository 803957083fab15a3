#include "driver/uci/output.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/uci/input_queue.h"
#include "driver/words.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int PV_TEXT_SIZE = 4096;

using WallClock = std::chrono::steady_clock;
WallClock::time_point search_start;
int64_t visits_at_start;
char pv_text[PV_TEXT_SIZE];

int64_t elapsed_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::now() - search_start)
        .count();
}

void print_counters(int64_t nodes) {
    const int64_t ms = elapsed_ms();
    log_printf(" nodes %" PRId64 " time %" PRId64 " nps %" PRId64, nodes, ms,
               nodes * 1000 / std::max<int64_t>(ms, 1));
}

// The UCI texts of `move` and of the line `rest` behind it into pv_text,
// played through on the board and taken back. Like the thinking line, the
// line ends after a move played from a repeated position; it also ends
// before a move that is not legal where it stands. Returns the moves written.
int line_to_uci(MoveWord move, const MoveWord* rest) {
    int n = 0;
    int made = 0;
    int length = 0;
    pv_text[0] = '\0';
    for (MoveWord m = move; m != MOVE_NONE && move_flags(m) != MOVE_NULL; m = *rest++) {
        move_to_san(m);
        if (is(move_text, "??")) break;
        move_to_standard_coord(m);
        const int width = int(std::strlen(move_text)) + 1;
        if (length + width >= PV_TEXT_SIZE) break;
        std::snprintf(pv_text + length, PV_TEXT_SIZE - length, " %s", move_text);
        length += width;
        n++;
        if (is_repetition()) break;
        make_move(m);
        made++;
    }
    while (made-- > 0) unmake_move();
    return n;
}

// "cp X" with X = score / 3, a pawn being 300; beyond MATE_THRESHOLD
// "mate N", N the mating side's moves in a line of `plies` moves, negative
// when the engine is the one mated.
void print_score(int score, int plies) {
    if (score > MATE_THRESHOLD) {
        log_printf(" score mate %d", std::max(1, (plies + 1) / 2));
    } else if (score < -MATE_THRESHOLD) {
        log_printf(" score mate -%d", std::max(1, plies / 2));
    } else {
        log_printf(" score cp %ld", std::lround(score / 3.0));
    }
}

// One info line: the root entry's score and line.
void print_thinking_info(int iteration, int entry, const MoveWord* rest) {
    const int plies = line_to_uci(root_list[entry].move, rest);
    log_printf("info depth %d", iteration);
    print_score(root_list[entry].score, plies);
    print_counters(visit_count - visits_at_start);
    log_printf(" pv%s\n", pv_text);
}

// A search out of time: its counters alone.
void print_time_out(int) {
    log_printf("info");
    print_counters(visit_count - visits_at_start);
    log_printf("\n");
}

}  // namespace

// The take-over and the mate solver's progress have no lines of their own
// here.
const SearchReporter UCI_REPORTER = {
    .thinking_line = print_thinking_info,
    .time_out = print_time_out,
    .input_waiting = poll_during_search,
};

void start_search_output() {
    search_start = WallClock::now();
    visits_at_start = visit_count;
}

void print_depth_info(int depth, int64_t nodes) {
    log_printf("info depth %d", depth);
    print_counters(nodes);
    log_printf("\n");
}

void print_mate_info(int depth, int moves, MoveWord move, int64_t nodes) {
    line_to_uci(move, pv_buffer);
    log_printf("info depth %d score mate %d", depth, moves);
    print_counters(nodes);
    log_printf(" pv%s\n", pv_text);
}

}  // namespace tarvik
