#include "driver/uci/game_record.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/log.h"
#include "driver/fen_text.h"
#include "driver/journal.h"
#include "driver/uci/input_queue.h"
#include "driver/words.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/piece_lists.h"

namespace tarvik {

namespace {

struct UciGame {
    char fen[FEN_BUFFER_SIZE];
    int count;
    MoveWord moves[UCI_GAME_PLIES];
    char san[UCI_GAME_PLIES][MOVE_TEXT_SIZE];
    bool by_engine[UCI_GAME_PLIES];  // the engine's own answer, journalled with its score
    int score[UCI_GAME_PLIES];
};

// The engine's last bestmove for the game as it stands.
struct Answer {
    bool valid;
    MoveWord move;
    int score;
};

// The game as the GUI sends it and as the journal holds it.
struct Record {
    UciGame games[2];
    UciGame* game = &games[0];      // what the board and the journal hold
    UciGame* incoming = &games[1];  // the game of a position command being read
    Answer answer = {false, 0, 0};
    bool refused = false;          // the last position command was refused
    bool reply_held_back = false;  // the journal lacks the game's last move
};
Record record;

// Sets the board up from `fen` and builds its root list without ending the
// program: 0, or for a text or a position that set-up refuses the fatal line
// that set-up would end with (the board then undefined).
unsigned long try_set_up(const char* fen) {
    if (const unsigned long fault = try_load_fen(fen)) return fault;
    constexpr unsigned long ROOT_LIST_FULL = 4487;  // gen_root_moves's own line
    return try_gen_root_moves() ? 0 : ROOT_LIST_FULL;
}

// The board of `game`: its start and its moves, the piece lists compacted.
void set_up_game() {
    load_fen(record.game->fen);
    for (int i = 0; i < record.game->count; i++) make_move(record.game->moves[i]);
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
        if (n == SETBOARD_WORDS || !append_fen_word(fen, length, n, tokens[i])) return false;
    }
    fen[length] = '\0';
    next = i;
    return length > 0;
}

bool is_number(const char* word) {
    if (*word == '\0') return false;
    for (; *word != '\0'; word++) {
        if (*word < '0' || *word > '9') return false;
    }
    return true;
}

// The fields of a FEN that set-up reads; the move counters may follow.
constexpr int FEN_FIELDS = 4;

// The words from tokens[i] up to "moves" that the position does not read
// (a FEN's move counters aside), named in an info string: most often a
// game whose "moves" was forgotten.
void report_unread_words(int i) {
    constexpr int COUNTERS = 2;  // a FEN's halfmove and fullmove numbers
    constexpr int NAMED = 8;
    if (!is(tokens[1], "startpos")) {
        for (int n = 0; n < COUNTERS && i < token_count && is_number(tokens[i]); n++) i++;
    }
    int end = i;
    while (end < token_count && !is(tokens[end], "moves")) end++;
    if (end == i) return;
    log_printf("info string words after the position not read:");
    for (int k = i; k < end && k < i + NAMED; k++) log_printf(" %s", tokens[k]);
    log_printf(end - i > NAMED ? " ...\n" : "\n");
}

// Appends move `i` of `g` to the journal in its own format: the GUI's moves
// as "%7s\n", the engine's answers that came back as "%7s tarvik %.3f\n".
void append_move(const UciGame& g, int i) {
    if (g.by_engine[i]) {
        journal_append(621, 623, "%7s tarvik %.3f\n", g.san[i], double(g.score[i]));
    } else {
        journal_append(873, 876, "%7s\n", g.san[i]);
    }
}

// The journal then holds `incoming`. A game that goes on from the one on
// disk is appended to, any other is written anew; so is the game when the
// file no longer holds what was written to it.
void record_game() {
    const UciGame& old = *record.game;
    UciGame& now = *record.incoming;
    const bool same_start = std::strcmp(old.fen, now.fen) == 0;
    int k = 0;
    for (; same_start && k < old.count && k < now.count && old.moves[k] == now.moves[k]; k++) {
        now.by_engine[k] = old.by_engine[k];
        now.score[k] = old.score[k];
    }
    for (int i = k; i < now.count; i++) now.by_engine[i] = false;
    const bool goes_on = same_start && k == old.count;
    if (goes_on && now.count > k) {
        if (record.answer.valid && now.moves[k] == record.answer.move) {
            now.by_engine[k] = true;
            now.score[k] = record.answer.score;
        }
        record.answer.valid = false;
    }
    if (!goes_on) record.answer.valid = false;
    const bool append = goes_on && journal_unchanged();
    if (!append) empty_journal(681, 682);
    // A reply held back is a move of the game that goes on: it is written now.
    const int journalled = record.reply_held_back ? k - 1 : k;
    for (int i = append ? journalled : 0; i < now.count; i++) append_move(now, i);
    record.reply_held_back = false;
    std::swap(record.game, record.incoming);
}

}  // namespace

int find_uci_move(const char* text) {
    constexpr int UCI_MOVE_TEXT_SIZE = 8;  // e7e8q and its terminating zero
    char wanted[UCI_MOVE_TEXT_SIZE];
    if (std::strlen(text) >= sizeof wanted) return -1;
    std::strcpy(wanted, text);
    if (wanted[4] != '\0' && std::strchr("QRBN", wanted[4]) != nullptr) wanted[4] += 'a' - 'A';
    for (int i = 0; i < root_count; i++) {
        move_to_standard_coord(root_list[i].move);
        if (is(move_text, wanted)) return i;
    }
    return -1;
}

void refuse_position(const char* format, ...) {
    log_printf("info string ");
    va_list args;
    va_start(args, format);
    char text[WORD_SIZE];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_printf("%s\n", text);
    record.refused = true;
}

void forget_position() {
    record.refused = true;
}

bool position_refused() {
    return record.refused;
}

void set_position() {
    char fen[FEN_BUFFER_SIZE];
    int i = 2;
    if (token_count > 1 && is(tokens[1], "startpos")) {
        std::strcpy(fen, INITIAL_FEN);
    } else if (token_count > 1 && is(tokens[1], "fen")) {
        if (!join_fen(2, fen, i)) {
            return refuse_position("malformed FEN, the position stays as it was");
        }
    } else {
        return refuse_position("position needs startpos or fen");
    }
    if (const unsigned long fault = try_set_up(fen)) {
        set_up_game();
        return refuse_position("malformed FEN (%lu), the position stays as it was", fault);
    }

    record.refused = false;
    report_unread_words(is(tokens[1], "startpos") ? 2 : std::min(i, 2 + FEN_FIELDS));
    while (i < token_count && !is(tokens[i], "moves")) i++;
    std::strcpy(record.incoming->fen, fen);
    record.incoming->count = 0;
    for (i++; i < token_count; i++) {
        if (record.incoming->count == UCI_GAME_PLIES) {
            refuse_position("more than %d moves, %s and the moves after it are dropped",
                            UCI_GAME_PLIES, tokens[i]);
            break;
        }
        gen_root_moves();
        const int j = find_uci_move(tokens[i]);
        if (j < 0) {
            refuse_position("illegal move %s", tokens[i]);
            break;
        }
        const MoveWord m = root_list[j].move;
        move_to_san(m);
        std::memcpy(record.incoming->san[record.incoming->count], move_text, MOVE_TEXT_SIZE);
        record.incoming->moves[record.incoming->count++] = m;
        make_move(m);
    }
    compact_piece_lists();
    record_game();
}

void start_game_record() {
    std::strcpy(record.game->fen, INITIAL_FEN);
    record.game->count = 0;
    record.answer.valid = false;
    record.refused = false;
    record.reply_held_back = false;
    set_up_game();
}

void new_game() {
    empty_journal(681, 682);
    start_game_record();
}

void remember_answer(MoveWord move, int score) {
    record.answer = {true, move, score};
}

void hold_back_reply() {
    if (record.refused || record.reply_held_back || record.game->count == 0) return;
    remove_journal_moves(1, 881, 882, 883);
    record.reply_held_back = true;
}

void reply_played() {
    if (!record.reply_held_back) return;
    append_move(*record.game, record.game->count - 1);
    record.reply_held_back = false;
}

}  // namespace tarvik
