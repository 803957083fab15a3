#include "driver/uci/output.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "driver/uci/options.h"
#include "notation/notation.h"
#include "position/make_move.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int PV_TEXT_SIZE = PLAYED_LINE_MOST * 6;  // every move text takes 6 characters or fewer
// currmove lines start once a search has run this long.
constexpr int CURRMOVE_AFTER_MS = 1000;

// The state of UCI's search output.
struct UciOutput {
    // The line last written by line_to_uci, and its text.
    PlayedLine line;
    char pv_text[PV_TEXT_SIZE];
    // The moves of the last info line with a line: bestmove's ponder reads it.
    PlayedLine shown;
};
UciOutput out;

void print_counters(const SearchUpdate& u) {
    const int64_t ms = u.wall_time / US_PER_MS;
    log_printf(" nodes %" PRId64 " time %" PRId64 " nps %" PRId64, u.total_nodes, ms,
               u.total_nodes * 1000 / std::max<int64_t>(ms, 1));
}

// The line of `move` and `rest` as the search plays it out (with `fill`,
// from the table too), and its UCI text.
void line_to_uci(MoveWord move, const MoveWord* rest, bool fill) {
    play_out_line(move, rest, fill, out.line);
    int length = 0;
    for (int k = 0; k < out.line.length; k++) {
        move_to_standard_coord(out.line.moves[k]);
        length += std::snprintf(out.pv_text + length, PV_TEXT_SIZE - length, " %s", move_text);
        make_move(out.line.moves[k]);
    }
    for (int k = 0; k < out.line.length; k++) unmake_move();
    out.pv_text[length] = '\0';
}

void keep_shown_line() {
    out.shown = out.line;
}

// "cp X" with X = score / 3, a pawn being 300. A mate score carries no
// distance: "mate N" only where the line ends in that mate, N the mating
// side's moves, negative when the engine is the one mated.
void print_score(int score) {
    const PlayedLine& line = out.line;
    if (score > MATE_THRESHOLD && line.mates && line.length % 2 == 1) {
        log_printf(" score mate %d", (line.length + 1) / 2);
    } else if (score < -MATE_THRESHOLD && line.mates && line.length % 2 == 0) {
        log_printf(" score mate -%d", line.length / 2);
    } else {
        log_printf(" score cp %ld", std::lround(score / 3.0));
    }
}

// One info line: the root entry's score and line.
void print_thinking_info(const SearchUpdate& u) {
    line_to_uci(u.move, u.line, std::abs(u.score) > MATE_THRESHOLD);
    keep_shown_line();
    log_printf("info depth %d", u.depth);
    print_score(u.score);
    print_counters(u);
    log_printf(" hashfull %d pv%s\n", u.hashfull, out.pv_text);
}

// One of the lines of a search of more than one: "multipv N" where the
// GUI asked for more than one, line 1 alone and as a single line where it
// did not (a limited level's search).
void print_numbered_info(const SearchUpdate& u) {
    const int shown = option_value(MULTI_PV);
    if (u.number > shown) return;
    line_to_uci(u.move, u.line, std::abs(u.score) > MATE_THRESHOLD);
    if (u.number == 1) keep_shown_line();
    log_printf("info depth %d", u.depth);
    if (shown > 1) log_printf(" multipv %d", u.number);
    print_score(u.score);
    print_counters(u);
    log_printf(" hashfull %d pv%s\n", u.hashfull, out.pv_text);
}

// A search out of time: its counters alone.
void print_time_out(const SearchUpdate& u) {
    log_printf("info");
    print_counters(u);
    log_printf("\n");
}

// The root move about to be searched, once the search has run a while.
void print_root_move(const SearchUpdate& u) {
    if (u.wall_time < CURRMOVE_AFTER_MS * US_PER_MS) return;
    move_to_standard_coord(u.move);
    log_printf("info depth %d currmove %s currmovenumber %d\n", u.depth, move_text, u.number);
}

// A depth of the mate solver without a mate: its counters alone.
void print_mate_depth(const SearchUpdate& u) {
    log_printf("info depth %d", u.depth);
    print_counters(u);
    log_printf(" hashfull %d\n", u.hashfull);
}

// The mate the solver found at depth d: a mate in (d + 1) / 2 moves.
void print_mate_found(const SearchUpdate& u) {
    line_to_uci(u.move, u.line, true);
    keep_shown_line();
    log_printf("info depth %d score mate %d", u.depth, (u.depth + 1) / 2);
    print_counters(u);
    log_printf(" hashfull %d pv%s\n", u.hashfull, out.pv_text);
}

}  // namespace

// The take-over has no line of its own here.
SearchReporter uci_reporter(SearchEvent (*poll)()) {
    return {
        .thinking_line = print_thinking_info,
        .time_out = print_time_out,
        .mate_depth_done = print_mate_depth,
        .mate_found = print_mate_found,
        .input_poll = poll,
        .root_move = print_root_move,
        .numbered_line = print_numbered_info,
    };
}

void start_search_output() {
    out.shown.length = 0;
}

void print_bestmove(MoveWord best) {
    MoveWord reply = MOVE_NONE;
    if (out.shown.length > 0 && out.shown.moves[0] == best) {
        if (out.shown.length > 1) reply = out.shown.moves[1];
    } else {
        play_out_line(best, NO_LINE, true, out.line);
        if (out.line.length > 1) reply = out.line.moves[1];
    }
    move_to_standard_coord(best);
    log_printf("bestmove %s", move_text);
    if (reply != MOVE_NONE) {
        make_move(best);
        move_to_standard_coord(reply);
        unmake_move();
        log_printf(" ponder %s", move_text);
    }
    log_printf("\n");
}

}  // namespace tarvik
