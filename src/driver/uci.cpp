#include "driver/uci.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "driver/commands.h"
#include "driver/engine_turn.h"
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/mate.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr int MAX_TOKENS = UCI_LINE_SIZE / 2;  // one-letter words between single blanks
constexpr int PV_TEXT_SIZE = 4096;
constexpr const char* AUTHOR = "H. Dorvalen";
// The clock test books time in steps of 0.1 s, so a search ends up to a step
// past its limit: movetime keeps that much in hand.
constexpr int MOVETIME_MARGIN_MS = 150;

// ---- the game as the GUI set it -----------------------------------------

struct UciGame {
    char fen[FEN_BUFFER_SIZE];
    int count;
    MoveWord moves[UCI_GAME_PLIES];
    char san[UCI_GAME_PLIES][MOVE_TEXT_SIZE];
    bool by_engine[UCI_GAME_PLIES];  // the engine's own answer, journalled with its score
    int score[UCI_GAME_PLIES];
};

UciGame games[2];
UciGame* game = &games[0];      // what the board and the journal hold
UciGame* incoming = &games[1];  // the game of a position command being read

// The engine's last bestmove for the game as it stands; when the next
// position plays it, the journal records it as the engine's move.
struct Answer {
    bool valid;
    MoveWord move;
    int score;
};
Answer answer;

// ---- input --------------------------------------------------------------

char command_line[UCI_LINE_SIZE];
char queued[UCI_QUEUE_LINES][UCI_LINE_SIZE];  // lines that came during a search
int queue_head = 0;
int queue_count = 0;
bool input_ended = false;

char* tokens[MAX_TOKENS];
int token_count = 0;

enum class StopRequest { NONE, STOP, QUIT };
StopRequest stop_request = StopRequest::NONE;

// One line of standard input, without its newline. A line that does not fit
// is read to its end and comes back empty, with a notice. False at the end
// of input.
bool read_line(char* line) {
    if (input_ended) return false;
    int n = 0;
    bool overlong = false;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
        if (n < UCI_LINE_SIZE - 1) {
            line[n++] = char(c);
        } else {
            overlong = true;
        }
    }
    if (c == EOF) {
        input_ended = true;
        if (n == 0 && !overlong) return false;
    }
    line[overlong ? 0 : n] = '\0';
    if (overlong) std::printf("info string a line longer than %d characters is ignored\n", n);
    return true;
}

// A line kept during the last search first, then standard input.
bool next_line(char* line) {
    if (queue_count > 0) {
        std::strcpy(line, queued[queue_head]);
        queue_head = (queue_head + 1) % UCI_QUEUE_LINES;
        queue_count--;
        return true;
    }
    return read_line(line);
}

// Reads what arrives while a search runs, waiting for a line when `block`
// (the answer to go infinite waits for stop): isready is answered at once,
// stop and quit (and the end of input) end the search, every other line waits
// for its end. A full queue ends the search too, so that no line is lost.
// True when the search must end.
bool read_during_search(bool block) {
    while (true) {
        if (queue_count == UCI_QUEUE_LINES) return true;
        if (!block) {
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
        }
        char* slot = queued[(queue_head + queue_count) % UCI_QUEUE_LINES];
        if (!read_line(slot)) {
            stop_request = StopRequest::QUIT;
            return true;
        }
        char word[WORD_SIZE];
        if (first_word(slot, word) == nullptr) continue;
        if (is(word, "isready")) {
            std::printf("readyok\n");
        } else if (is(word, "stop")) {
            stop_request = StopRequest::STOP;
            return true;
        } else if (is(word, "quit")) {
            stop_request = StopRequest::QUIT;
            return true;
        } else {
            queue_count++;
        }
    }
}

bool poll_during_search() {
    return read_during_search(false);
}

// Splits `line` in place into blank-separated words.
void split_words(char* line) {
    token_count = 0;
    char* p = line;
    while (true) {
        while (*p != '\0' && is_blank(*p)) p++;
        if (*p == '\0') return;
        tokens[token_count++] = p;
        while (*p != '\0' && !is_blank(*p)) p++;
        if (*p != '\0') *p++ = '\0';
    }
}

// The number in `text`, clamped to int (INT_MIN excluded); false when it
// holds none.
bool parse_number(const char* text, int& value) {
    char* end;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    value = int(std::clamp<long long>(v, INT_MIN + 1, INT_MAX));
    return true;
}

// ---- positions ----------------------------------------------------------

// Sets the board up from `fen` and builds its root list without ending the
// program: 0, or for a text or a position that set-up refuses the fatal line
// that set-up would end with (the board then undefined).
unsigned long try_set_up(const char* fen) {
    if (const unsigned long fault = try_load_fen(fen)) return fault;
    constexpr unsigned long ROOT_LIST_FULL = 4487;  // gen_root_moves's own line
    return try_gen_root_moves() ? 0 : ROOT_LIST_FULL;
}

// The board of `game`: its start and its moves, as the game loop's pass
// leaves it.
void set_up_game() {
    load_fen(game->fen);
    for (int i = 0; i < game->count; i++) make_move(game->moves[i]);
    compact_piece_lists();
}

// The words of a FEN from tokens[first] up to "moves", joined as setboard
// joins them (each followed by one blank) into `fen`; false past its bounds.
// Returns the index after the FEN's words in `next`.
bool join_fen(int first, char* fen, int& next) {
    int length = 0;
    int i = first;
    for (; i < token_count && !is(tokens[i], "moves"); i++) {
        const int n = i - first;
        const int word_length = int(std::strlen(tokens[i]));
        const int bound = n == 0 ? SETBOARD_FIRST_WORD_MAX : SETBOARD_WORD_MAX;
        if (n == SETBOARD_WORDS || word_length > bound ||
            length + word_length + 1 > SETBOARD_TEXT_MAX) {
            return false;
        }
        std::memcpy(fen + length, tokens[i], word_length);
        length += word_length;
        fen[length++] = ' ';
    }
    fen[length] = '\0';
    next = i;
    return length > 0;
}

// The root-list entry whose UCI text is `text`, or -1.
int find_uci_move(const char* text) {
    char candidate[UCI_MOVE_TEXT_SIZE];
    for (int i = 0; i < root_count; i++) {
        move_to_uci(root_list[i].move, candidate);
        if (is(candidate, text)) return i;
    }
    return -1;
}

// The journal then holds `incoming` in its own format: the GUI's moves as
// "%7s\n", the engine's answers that came back as "%7s tarvik %.3f\n". A game
// that goes on from the one on disk is appended to, any other is written anew.
void record_game() {
    const UciGame& old = *game;
    UciGame& now = *incoming;
    const bool same_start = std::strcmp(old.fen, now.fen) == 0;
    int k = 0;
    for (; same_start && k < old.count && k < now.count && old.moves[k] == now.moves[k]; k++) {
        now.by_engine[k] = old.by_engine[k];
        now.score[k] = old.score[k];
    }
    for (int i = k; i < now.count; i++) now.by_engine[i] = false;
    const bool goes_on = same_start && k == old.count;
    if (goes_on && now.count > k) {
        if (answer.valid && now.moves[k] == answer.move) {
            now.by_engine[k] = true;
            now.score[k] = answer.score;
        }
        answer.valid = false;
    }
    if (!goes_on) {
        answer.valid = false;
        empty_journal(681, 682);
    }
    for (int i = goes_on ? k : 0; i < now.count; i++) {
        if (now.by_engine[i]) {
            journal_append(621, 623, "%7s tarvik %.3f\n", now.san[i], double(now.score[i]));
        } else {
            journal_append(873, 876, "%7s\n", now.san[i]);
        }
    }
    std::strcpy(fen_buffer, now.fen);
    std::swap(game, incoming);
}

// position startpos|fen FEN [moves M1 M2 ...]. A FEN that cannot be set up
// leaves the game as it was; an illegal move drops it and the moves after it.
void set_position() {
    char fen[FEN_BUFFER_SIZE];
    int i = 2;
    if (token_count > 1 && is(tokens[1], "startpos")) {
        std::strcpy(fen, INITIAL_FEN);
        while (i < token_count && !is(tokens[i], "moves")) i++;
    } else if (token_count > 1 && is(tokens[1], "fen")) {
        if (!join_fen(2, fen, i)) {
            std::printf("info string malformed FEN, the position stays as it was\n");
            return;
        }
    } else {
        std::printf("info string position needs startpos or fen\n");
        return;
    }
    if (const unsigned long fault = try_set_up(fen)) {
        std::printf("info string malformed FEN (%lu), the position stays as it was\n", fault);
        set_up_game();
        return;
    }

    std::strcpy(incoming->fen, fen);
    incoming->count = 0;
    for (i++; i < token_count; i++) {
        if (incoming->count == UCI_GAME_PLIES) {
            std::printf("info string more than %d moves, %s and the moves after it are dropped\n",
                        UCI_GAME_PLIES, tokens[i]);
            break;
        }
        gen_root_moves();
        const int j = find_uci_move(tokens[i]);
        if (j < 0) {
            std::printf("info string illegal move %s\n", tokens[i]);
            break;
        }
        const MoveWord m = root_list[j].move;
        move_to_san(m);
        std::memcpy(incoming->san[incoming->count], move_text, MOVE_TEXT_SIZE);
        incoming->moves[incoming->count++] = m;
        make_move(m);
    }
    compact_piece_lists();
    record_game();
}

void new_game() {
    empty_journal(681, 682);
    std::strcpy(fen_buffer, INITIAL_FEN);
    std::strcpy(game->fen, INITIAL_FEN);
    game->count = 0;
    answer.valid = false;
    set_up_game();
}

// ---- search output ------------------------------------------------------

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
    std::printf(" nodes %" PRId64 " time %" PRId64 " nps %" PRId64, nodes, ms,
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
        char text[UCI_MOVE_TEXT_SIZE];
        move_to_uci(m, text);
        const int width = int(std::strlen(text)) + 1;
        if (length + width >= PV_TEXT_SIZE) break;
        std::snprintf(pv_text + length, PV_TEXT_SIZE - length, " %s", text);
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
        std::printf(" score mate %d", std::max(1, (plies + 1) / 2));
    } else if (score < -MATE_THRESHOLD) {
        std::printf(" score mate -%d", std::max(1, plies / 2));
    } else {
        std::printf(" score cp %ld", std::lround(score / 3.0));
    }
}

// One info line: the root entry's score and line; counters only for a
// search that ran out of time (rest nullptr).
void print_info_line(int depth, int entry, const MoveWord* rest, int64_t nodes) {
    if (rest == nullptr) {
        std::printf("info");
        print_counters(nodes);
        std::printf("\n");
        return;
    }
    const int plies = line_to_uci(root_list[entry].move, rest);
    std::printf("info depth %d", depth);
    print_score(root_list[entry].score, plies);
    print_counters(nodes);
    std::printf(" pv%s\n", pv_text);
}

void print_thinking_info(int iteration, int entry, const MoveWord* rest) {
    print_info_line(iteration, entry, rest, visit_count - visits_at_start);
}

// A search out of time: its counters alone.
void print_time_out(int iteration) {
    print_info_line(iteration, root_best, nullptr, visit_count - visits_at_start);
}

// The search's info lines, and the input read while it runs. The take-over
// and the mate solver's progress have no lines of their own here.
const SearchReporter UCI_REPORTER = {
    .thinking_line = print_thinking_info,
    .time_out = print_time_out,
    .input_waiting = poll_during_search,
};

// ---- go -----------------------------------------------------------------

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
        if (field != nullptr && i + 1 < token_count && parse_number(tokens[i + 1], value)) {
            *field = value;
            i++;
        }
    }
    return g;
}

// The time rule of xboard's time command on the engine's own clock (a
// twentieth of it, in whole seconds), or movetime in whole seconds that end
// within it; with neither, the search runs until stop or its depth.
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

// The solver's depths up to a mate in `moves`, with their info lines.
void solve_mate_in(int moves, const SearchLimits& limits) {
    mate_solver_start(limits, UCI_REPORTER);
    int64_t nodes = 0;
    const int last = 2 * std::min(moves, (MATE_DEPTH_LIMIT + 1) / 2) - 1;
    for (int d = 1; d <= last; d += 2) {
        int score;
        const int j = mate_solver_depth(d, score);
        nodes += node_count;
        if (j == MATE_TIMED_OUT) {
            std::printf("info string stopped before a mate in %d was found\n", moves);
            return;
        }
        if (j >= 0) {
            root_best = j;
            root_list[j].score = score;
            line_to_uci(root_list[j].move, pv_buffer);
            std::printf("info depth %d score mate %d", d, (d + 1) / 2);
            print_counters(nodes);
            std::printf(" pv%s\n", pv_text);
            return;
        }
        std::printf("info depth %d", d);
        print_counters(nodes);
        std::printf("\n");
    }
    std::printf("info string no mate in %d\n", moves);
}

// The shortest mate in at most `moves` moves, by the mate solver; its first
// move becomes the best entry. Reports the mate or that there is none. It
// starts from empty tables, where an earlier search's entries cannot cut its
// depths short (a mate first seen at depth d is then a mate in (d + 1) / 2),
// and leaves them empty: its horizon entries are bounds of its own narrow
// window, not of a real search.
void solve_mate(int moves, const SearchLimits& limits) {
    clear_trans_tables();
    solve_mate_in(moves, limits);
    clear_trans_tables();
}

// The search that `g` asks for, or none: its move is the best root entry.
// Then, for go infinite, the wait for stop.
void run_search(const GoLimits& g, const SearchLimits& limits) {
    const bool timed =
        g.movetime != NOT_GIVEN || (side_to_move == WHITE ? g.wtime : g.btime) != NOT_GIVEN;
    if (root_count == 0) {
        std::printf("info depth 0 score %s\n", in_check() ? "mate 0" : "cp 0");
    } else if (g.mate > 0) {
        solve_mate(g.mate, limits);
    } else if (root_count == 1 && timed) {
        root_list[0].score = 0;  // forced: no search, as the game's turn does
    } else {
        think(limits, UCI_REPORTER);
    }
    if (g.infinite && stop_request == StopRequest::NONE) read_during_search(true);
}

void go() {
    const GoLimits g = parse_go();
    gen_root_moves();
    const SearchLimits limits = search_limits(g);
    search_start = WallClock::now();
    visits_at_start = visit_count;
    stop_request = StopRequest::NONE;
    run_search(g, limits);
    if (stop_request == StopRequest::QUIT) end_program(0);

    if (root_count == 0) {
        std::printf("bestmove 0000\n");
        return;
    }
    const RootMove& best = root_list[root_best];
    char text[UCI_MOVE_TEXT_SIZE];
    move_to_uci(best.move, text);
    std::printf("bestmove %s\n", text);
    answer = {true, best.move, best.score};
}

// ---- commands -----------------------------------------------------------

void send_id() {
    std::printf("id name TARVIK %s\n", VERSION_TEXT);
    std::printf("id author %s\n", AUTHOR);
    std::printf("uciok\n");
}

// No options are offered: every name is unknown.
void set_option() {
    std::printf("info string unknown option");
    int i = 1;
    if (i < token_count && is(tokens[i], "name")) i++;
    for (; i < token_count && !is(tokens[i], "value"); i++) std::printf(" %s", tokens[i]);
    std::printf("\n");
}

void interpret_uci(char* line) {
    split_words(line);
    if (token_count == 0) return;
    const char* word = tokens[0];
    if (is(word, "uci")) {
        send_id();
    } else if (is(word, "isready")) {
        std::printf("readyok\n");
    } else if (is(word, "ucinewgame")) {
        new_game();
    } else if (is(word, "position")) {
        set_position();
    } else if (is(word, "go")) {
        go();
    } else if (is(word, "setoption")) {
        set_option();
    } else if (is(word, "quit")) {
        end_program(0);
    }
    // stop outside a search, debug, register, ponderhit and unknown words
    // need no answer.
}

}  // namespace

void move_to_uci(MoveWord move, char* text) {
    const MoveWord flags = move_flags(move);
    int from = move_from(move);
    int to = move_to(move);
    if (flags & (MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG)) {
        from = king_of(side_to_move)->square;
        to = from + (flags & MOVE_CASTLE_SHORT ? 2 : -2);
    }
    char promotion = '\0';
    if (flags & (MOVE_PROMOTION | MOVE_PROMO_CAPTURE)) {
        promotion = flags & PROMO_QUEEN    ? 'q'
                    : flags & PROMO_ROOK   ? 'r'
                    : flags & PROMO_BISHOP ? 'b'
                                           : 'n';
    }
    std::snprintf(text, UCI_MOVE_TEXT_SIZE, "%s%s%c", square_name[from], square_name[to],
                  promotion);
}

void uci_loop(const char* first_line) {
    // The game so far is the game loop's: its start position, no moves yet.
    std::strcpy(game->fen, fen_buffer);
    game->count = 0;
    answer.valid = false;
    queue_head = queue_count = 0;
    input_ended = false;
    std::snprintf(command_line, UCI_LINE_SIZE, "%s", first_line);
    // The prompt "> " has no newline of its own: the answer must begin a line.
    std::printf("\n");
    do {
        interpret_uci(command_line);
    } while (next_line(command_line));
}

}  // namespace tarvik
