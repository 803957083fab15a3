#include "driver/uci/output.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "driver/uci/options.h"
#include "driver/words.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/make_move.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int PV_TEXT_SIZE = 4096;
constexpr int LINE_MOVES = PV_TEXT_SIZE / 5;  // every move text takes 5 characters or more
// A line that the table cut short is filled up from the table to this many plies.
constexpr int LINE_FROM_TABLE = 64;
// currmove lines start once a search has run this long.
constexpr int CURRMOVE_AFTER_MS = 1000;

// The state of UCI's search output.
struct UciOutput {
    // The line last written by line_to_uci: its text, its moves, and whether
    // it ends in checkmate.
    char pv_text[PV_TEXT_SIZE];
    MoveWord line_moves[LINE_MOVES];
    int line_length = 0;
    bool line_mates = false;
    // The moves of the last info line with a line: bestmove's ponder reads it.
    MoveWord shown_line[LINE_MOVES];
    int shown_length = 0;
};
UciOutput out;

void print_counters(const SearchUpdate& u) {
    const int64_t ms = u.wall_time / US_PER_MS;
    log_printf(" nodes %" PRId64 " time %" PRId64 " nps %" PRId64, u.total_nodes, ms,
               u.total_nodes * 1000 / std::max<int64_t>(ms, 1));
}

// Whether the side to move has a legal move; the move stack is left as it was.
bool has_legal_move() {
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    bool found = false;
    for (MoveWord* m = base; m < move_stack_top && !found; m++) {
        make_move(*m);
        found = !mover_in_check();
        unmake_move();
    }
    move_stack_top = base;
    return found;
}

// The move that the table keeps for the current position, if it is legal
// here; MOVE_NONE otherwise.
MoveWord table_move() {
    const TTEntry* e = tt_slot();
    const PositionKey& key = history_top->key;
    if ((e->control & TT_EMPTY) || e->key_word1 != key.word1 ||
        ((e->control ^ key.word0) & TT_KEY_BITS) || e->move_index < 0) {
        return MOVE_NONE;
    }
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    MoveWord m = MOVE_NONE;
    if (e->move_index < move_stack_top - base) {
        m = base[e->move_index];
        make_move(m);
        if (mover_in_check()) m = MOVE_NONE;
        unmake_move();
    }
    move_stack_top = base;
    return m;
}

// Appends `m`'s UCI text to pv_text and `m` to line_moves; false when it
// does not fit.
bool add_to_line(MoveWord m, int& length) {
    move_to_standard_coord(m);
    const int width = int(std::strlen(move_text)) + 1;
    if (length + width >= PV_TEXT_SIZE) return false;
    std::snprintf(out.pv_text + length, PV_TEXT_SIZE - length, " %s", move_text);
    length += width;
    out.line_moves[out.line_length++] = m;
    return true;
}

// The UCI texts of `move` and of the line `rest` behind it, played through
// on the board and taken back. Like the thinking line, the line ends after a
// move played from a repeated position; it also ends before a move that is
// not legal where it stands. With `fill`, the line goes on with the moves
// the table keeps where an entry cut it short: a mate's distance, a reply
// to ponder on.
void line_to_uci(MoveWord move, const MoveWord* rest, bool fill) {
    int made = 0;
    int length = 0;
    out.pv_text[0] = '\0';
    out.line_length = 0;
    bool repeated = false;
    for (MoveWord m = move; m != MOVE_NONE && move_flags(m) != MOVE_NULL; m = *rest++) {
        move_to_san(m);
        if (is(move_text, "??") || !add_to_line(m, length)) break;
        repeated = is_repetition();
        make_move(m);
        made++;
        if (repeated) break;
    }
    while (fill && !repeated && made > 0 && made < LINE_FROM_TABLE) {
        const MoveWord m = table_move();
        if (m == MOVE_NONE || !add_to_line(m, length)) break;
        repeated = is_repetition();
        make_move(m);
        made++;
    }
    out.line_mates = made > 0 && in_check() && !has_legal_move();
    while (made-- > 0) unmake_move();
}

void keep_shown_line() {
    std::copy(out.line_moves, out.line_moves + out.line_length, out.shown_line);
    out.shown_length = out.line_length;
}

// "cp X" with X = score / 3, a pawn being 300. A mate score carries no
// distance: "mate N" only where the line ends in that mate, N the mating
// side's moves, negative when the engine is the one mated.
void print_score(int score) {
    if (score > MATE_THRESHOLD && out.line_mates && out.line_length % 2 == 1) {
        log_printf(" score mate %d", (out.line_length + 1) / 2);
    } else if (score < -MATE_THRESHOLD && out.line_mates && out.line_length % 2 == 0) {
        log_printf(" score mate -%d", out.line_length / 2);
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
    log_printf(" hashfull %d pv%s\n", tt_fill_permille(), out.pv_text);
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
    log_printf(" hashfull %d pv%s\n", tt_fill_permille(), out.pv_text);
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
    log_printf(" hashfull %d\n", tt_fill_permille());
}

// The mate the solver found at depth d: a mate in (d + 1) / 2 moves.
void print_mate_found(const SearchUpdate& u) {
    line_to_uci(u.move, u.line, true);
    keep_shown_line();
    log_printf("info depth %d score mate %d", u.depth, (u.depth + 1) / 2);
    print_counters(u);
    log_printf(" hashfull %d pv%s\n", tt_fill_permille(), out.pv_text);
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
    out.shown_length = 0;
}

void print_bestmove(MoveWord best) {
    MoveWord reply = MOVE_NONE;
    if (out.shown_length > 0 && out.shown_line[0] == best) {
        if (out.shown_length > 1) reply = out.shown_line[1];
    } else {
        constexpr MoveWord NO_LINE[] = {MOVE_NONE};
        line_to_uci(best, NO_LINE, true);
        if (out.line_length > 1) reply = out.line_moves[1];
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
