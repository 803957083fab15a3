#include "driver/xboard/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/fen_text.h"
#include "driver/input.h"
#include "driver/journal.h"
#include "driver/startup.h"
#include "driver/time_rules.h"
#include "driver/words.h"
#include "driver/xboard/engine_turn.h"
#include "driver/xboard/game_loop.h"
#include "movegen/movegen.h"
#include "notation/input.h"
#include "notation/notation.h"
#include "position/board.h"
#include "position/fen.h"
#include "search/trans_table.h"

namespace tarvik {

int fixed_time_per_move = 0;

namespace {

constexpr const char* FEATURES[] = {
    "feature colors=1\n",
    nullptr,  // myname, with the version text
    "feature time=1\n",
    "feature pause=0\n",
    "feature variants=\"normal\"\n",
    "feature sigint=0\n",
    "feature sigterm=0\n",
    "feature ping=1\n",
    "feature name=1\n",
    "feature reuse=0\n",
    "feature san=1\n",
    "feature setboard=1\n",
    "feature analyze=1\n",
    "feature done=1\n",
};

// Words that need no action.
constexpr const char* SILENT_WORDS[] = {"name", "otim", "post",     "nopost",   ".",       "random",
                                        "hard", "easy", "computer", "accepted", "rejected"};

void send_features() {
    for (const char* line : FEATURES) {
        if (line == nullptr) {
            log_printf("feature myname=\"TARVIK v%s, H. Dorvalen\"\n", VERSION_TEXT);
        } else {
            log_printf("%s", line);
        }
    }
}

// Joins up to ten words of `args` into fen_buffer, each followed by one blank,
// and sets the position up from it. A word past its bound ends the program.
// No word of an input line is ever cut, since the line is no longer than a word.
static_assert(WORD_SIZE >= INPUT_LINE_SIZE);
void set_board(const char* args) {
    char text[FEN_BUFFER_SIZE];
    char word[WORD_SIZE];
    int length = 0;
    for (int n = 0; n < SETBOARD_WORDS; n++) {
        args = first_word(args, word);
        if (args == nullptr) break;
        if (!append_fen_word(text, length, n, word)) fatal_check(786);
    }
    text[length] = '\0';
    std::memcpy(fen_buffer, text, length + 1);
    load_fen(fen_buffer);
    if (analyze_mode == 1 && sides_fixed == 0) {
        if (fen_white_to_move) {
            empty_journal(788, 789);
        } else {
            empty_journal(794, 795);
        }
        engine_side = fen_white_to_move ? WHITE : BLACK;
    }
}

// The search itself runs at the read step of every pass while analysing
// (game_loop), with its own limit: the game's limit is never replaced, so
// leaving analysis needs to give nothing back.
void start_analysis() {
    analyzing = 1;
    analyze_mode = 1;
    sides_fixed = 0;
    force_mode = 1;
}

// A word that is no command may be a move: appended when it fits a legal one.
void try_move(const char* word) {
    gen_root_moves();
    int index = find_move(word, 0);
    if (index < 0) return;
    move_to_san(root_list[index].move);
    journal_append(873, 876, "%7s\n", move_text);
}

}  // namespace

void interpret_command(const char* word, const char* line) {
    char next[WORD_SIZE];
    const char* args = first_word(line, next);  // past the command word itself
    int value;

    if (is(word, "go")) {
        force_mode = 0;
        analyze_mode = 0;
        engine_side = side_to_move;
    } else if (is(word, "quit") || is(word, "exit")) {
        if (analyzing) {
            analyzing = 0;
            analyze_mode = 0;
            sides_fixed = 1;
            return;
        }
        log_printf("\nTARVIK says 'goodbye'\n");
        end_program(0);
    } else if (is(word, "force")) {
        force_mode = 1;
    } else if (is(word, "new")) {
        unbuffer_streams();
        empty_journal(681, 682);
        force_mode = 0;
        game_depth_limit = SEARCH_DEPTH;
        std::strcpy(fen_buffer, INITIAL_FEN);
        engine_side = BLACK;
    } else if (is(word, "protover")) {
        send_features();
    } else if (is(word, "ping")) {
        if (!read_int(args, value)) value = 0;
        log_printf("pong %d\n", value);
    } else if (is(word, "variant")) {
        if (first_word(args, next) == nullptr || !is(next, "normal")) {
            log_printf("Error: (unsupported variant)\n");
        }
    } else if (is(word, "white") || is(word, "black")) {
        sides_fixed = 1;
    } else if (is(word, "st")) {
        if (read_int(args, value)) {
            game_time_limit = value;
            fixed_time_per_move = 1;
        }
    } else if (is(word, "sd")) {
        if (read_int(args, value)) game_depth_limit = std::clamp(value, 1, SEARCH_DEPTH);
    } else if (is(word, "time")) {
        // One twentieth of the remaining centiseconds, in whole seconds. GUIs
        // send the clock under a fixed time per move too; it does not count then.
        if (!fixed_time_per_move && read_int(args, value)) {
            game_time_limit = clock_time_limit(value);
            engine_clock = value;
        }
    } else if (is(word, "level")) {
        // A clock control: from now on time sets the time per search.
        fixed_time_per_move = 0;
    } else if (is(word, "undo")) {
        remove_journal_moves(1, 881, 882, 883);
    } else if (is(word, "remove")) {
        remove_journal_moves(2, 891, 892, 893);
    } else if (is(word, "setboard")) {
        set_board(args);
    } else if (is(word, "analyze")) {
        start_analysis();
    } else if (is(word, "result")) {
        force_mode = 1;
    } else if (is(word, "xboard")) {
        log_printf("feature done=0\n");
    } else {
        for (const char* silent : SILENT_WORDS) {
            if (is(word, silent)) return;
        }
        try_move(word);
    }
}

}  // namespace tarvik
