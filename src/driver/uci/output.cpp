#include "driver/uci/output.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "driver/uci/options.h"
#include "eval/win_chance.h"
#include "notation/notation.h"
#include "position/make_move.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int PV_TEXT_SIZE = PLAYED_LINE_MOST * 6;  // every move text takes 6 characters or fewer
// currmove lines start once a search has run this long.
constexpr int CURRMOVE_AFTER_MS = 1000;

// A result whose line the GUI may not be shown as it comes: a take-over's
// (its score a lower bound) or a numbered line that MultiPV does not show.
// Where bestmove's move is not the one of the last line shown, its held line
// is shown first.
struct HeldLine {
    int depth = 0;
    int score = 0;
    int number = 0;  // a numbered line's; 0 for a take-over
    MoveWord move = MOVE_NONE;
    MoveWord line[PLAYED_LINE_MOST];
};
// Numbered lines held: more than a level chooses among.
constexpr int HELD_LINES = 16;

// The state of UCI's search output.
struct UciOutput {
    // The line last written by line_to_uci, and its text.
    PlayedLine line;
    char pv_text[PV_TEXT_SIZE];
    // The moves of the last info line with a line: bestmove's ponder reads it.
    PlayedLine shown;
    // The take-over's line at 0, the numbered lines at their numbers.
    HeldLine held[HELD_LINES + 1];
    SearchUpdate last;  // the counters of the latest update
};
UciOutput out;

void print_counters(const SearchUpdate& u) {
    const int64_t ms = u.wall_time / US_PER_MS;
    log_printf(" nodes %" PRId64 " time %" PRId64 " nps %" PRId64, u.total_nodes, ms,
               u.total_nodes * 1000 / std::max<int64_t>(ms, 1));
}

void hold_line(const SearchUpdate& u, int number) {
    out.last = u;
    if (number > HELD_LINES) return;
    HeldLine& h = out.held[number];
    h.depth = u.depth;
    h.score = u.score;
    h.number = number;
    h.move = u.move;
    int k = 0;
    for (; k < PLAYED_LINE_MOST - 1 && u.line[k] != MOVE_NONE; k++) h.line[k] = u.line[k];
    h.line[k] = MOVE_NONE;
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
    // A mate score is a sure result, shown as mate or not.
    if (score > MATE_THRESHOLD) {
        print_wdl(WDL_MATE_CP);
    } else if (score < -MATE_THRESHOLD) {
        print_wdl(-WDL_MATE_CP);
    } else {
        print_wdl(int(std::lround(score / 3.0)));
    }
}

// One info line: the root entry's score and line, "multipv N" where the GUI
// asked for more than one line, the bound of a score that is one.
void print_info(int depth, int number, int score, const char* bound, const SearchUpdate& counters) {
    log_printf("info depth %d", depth);
    if (number > 0 && option_value(MULTI_PV) > 1) log_printf(" multipv %d", number);
    print_score(score);
    log_printf("%s", bound);
    print_counters(counters);
    log_printf(" hashfull %d pv%s\n", counters.hashfull, out.pv_text);
}

void print_thinking_info(const SearchUpdate& u) {
    out.last = u;
    line_to_uci(u.move, u.line, std::abs(u.score) > MATE_THRESHOLD);
    keep_shown_line();
    print_info(u.depth, 0, u.score, "", u);
}

// Shown only if the time runs out before its re-search ends.
void hold_takeover(const SearchUpdate& u) {
    hold_line(u, 0);
}

// One of the lines of a search of more than one: "multipv N" where the
// GUI asked for more than one, line 1 alone and as a single line where it
// did not (a limited level's search).
void print_numbered_info(const SearchUpdate& u) {
    hold_line(u, u.number);
    if (u.number > option_value(MULTI_PV)) return;
    line_to_uci(u.move, u.line, std::abs(u.score) > MATE_THRESHOLD);
    if (u.number == 1) keep_shown_line();
    print_info(u.depth, u.number, u.score, "", u);
}

// A search out of time: its counters alone.
void print_time_out(const SearchUpdate& u) {
    out.last = u;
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
    print_wdl(WDL_MATE_CP);
    print_counters(u);
    log_printf(" hashfull %d pv%s\n", u.hashfull, out.pv_text);
}

// The held line of `best` where the last line shown began with another
// move: a take-over in the iteration that time ended, a level's choice.
void show_held_line(MoveWord best) {
    if (out.shown.length > 0 && out.shown.moves[0] == best) return;
    const HeldLine* h = nullptr;
    for (const HeldLine& held : out.held) {
        if (held.move == best && (h == nullptr || held.depth > h->depth)) h = &held;
    }
    if (h == nullptr) return;
    line_to_uci(h->move, h->line, std::abs(h->score) > MATE_THRESHOLD);
    keep_shown_line();
    print_info(h->depth, h->number, h->score, h->number == 0 ? " lowerbound" : "", out.last);
}

}  // namespace

SearchReporter uci_reporter(SearchEvent (*poll)()) {
    return {
        .thinking_line = print_thinking_info,
        .takeover = hold_takeover,
        .time_out = print_time_out,
        .mate_depth_done = print_mate_depth,
        .mate_found = print_mate_found,
        .input_poll = poll,
        .root_move = print_root_move,
        .numbered_line = print_numbered_info,
    };
}

void print_wdl(int cp) {
    if (!option_value(SHOW_WDL)) return;
    const Wdl w = wdl_of(cp, board_material());
    log_printf(" wdl %d %d %d", w.win, w.draw, w.loss);
}

void start_search_output() {
    out.shown.length = 0;
    for (HeldLine& h : out.held) h.move = MOVE_NONE;
}

void print_bestmove(MoveWord best) {
    show_held_line(best);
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
