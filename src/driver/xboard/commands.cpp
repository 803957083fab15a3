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
#include "driver/xboard/flags.h"
#include "movegen/movegen.h"
#include "notation/input.h"
#include "notation/notation.h"
#include "position/board.h"
#include "position/fen.h"
#include "search/limits.h"
#include "search/trans_table.h"

namespace tarvik {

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
constexpr const char* SILENT_WORDS[] = {"white", "black",  "name", "otim", "post",    "nopost",
                                        ".",     "random", "hard", "easy", "computer"};

void send_features() {
    for (const char* line : FEATURES) {
        if (line == nullptr) {
            log_printf("feature myname=\"TARVIK v%s, H. Dorvalen\"\n", VERSION_TEXT);
        } else {
            log_printf("%s", line);
        }
    }
}

// A position that set-up refuses is answered, in the protocol's form that
// GUIs show, and the game goes on as it was; `fault` is the line a fatal
// check would have ended with. The refusal names the text it refused: a GUI
// that stops its analysers with a position of its own (PyChess's empty
// board) knows the answer by it.
void refuse_position(const char* args, unsigned long fault) {
    while (*args == ' ' || *args == '\t') args++;
    int length = int(std::strcspn(args, "\r\n"));
    while (length > 0 && (args[length - 1] == ' ' || args[length - 1] == '\t')) length--;
    if (length > 0) {
        log_printf("tellusererror Illegal position: %.*s\n", length, args);
    } else {
        log_printf("tellusererror Illegal position\n");
    }
    log_printf("Error (illegal position): ??tarvik::%lu\n", fault);
}

// Joins up to ten words of `args`, each followed by one blank, into
// fen_buffer once the position they give is a legal one. The journal starts
// afresh (an old one would not fit the new position), and the engine plays
// the side not to move: GUIs send setboard without force for a position
// they only want analysed.
static_assert(WORD_SIZE >= INPUT_LINE_SIZE);
void set_board(const char* args) {
    const char* const given = args;
    char text[FEN_BUFFER_SIZE];
    char word[WORD_SIZE];
    int length = 0;
    for (int n = 0; n < SETBOARD_WORDS; n++) {
        args = first_word(args, word);
        if (args == nullptr) break;
        if (!append_fen_word(text, length, n, word)) return refuse_position(given, 786);
    }
    text[length] = '\0';
    // The next pass sets the board up again from fen_buffer.
    if (const unsigned long fault = try_load_fen(text)) return refuse_position(given, fault);
    std::memcpy(fen_buffer, text, length + 1);
    if (fen_white_to_move) {
        empty_journal(788, 789);
    } else {
        empty_journal(794, 795);
    }
    xboard.engine_side = fen_white_to_move ? BLACK : WHITE;
}

// The search itself runs at the read step of every pass while analysing
// (game_loop), with its own limit: the game's limit is never replaced, so
// leaving analysis needs to give nothing back.
void start_analysis() {
    xboard.analyzing = 1;
    xboard.analyze_mode = 1;
    xboard.force_mode = 1;
    xboard.analysis_changed = true;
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
        xboard.force_mode = 0;
        xboard.analyze_mode = 0;
        xboard.engine_side = side_to_move;
    } else if (is(word, "quit") || is(word, "exit")) {
        if (xboard.analyzing) {
            xboard.analyzing = 0;
            xboard.analyze_mode = 0;
            return;
        }
        log_printf("\nTARVIK says 'goodbye'\n");
        end_program(0);
    } else if (is(word, "force")) {
        xboard.force_mode = 1;
    } else if (is(word, "new")) {
        unbuffer_streams();
        empty_journal(681, 682);
        xboard.force_mode = 0;
        turn.depth_limit = SEARCH_DEPTH;
        std::strcpy(fen_buffer, INITIAL_FEN);
        xboard.engine_side = BLACK;
    } else if (is(word, "protover")) {
        send_features();
    } else if (is(word, "ping")) {
        if (!read_int(args, value)) value = 0;
        log_printf("pong %d\n", value);
    } else if (is(word, "variant")) {
        if (first_word(args, next) == nullptr || !is(next, "normal")) {
            log_printf("Error: (unsupported variant)\n");
        }
    } else if (is(word, "st")) {
        if (read_int(args, value)) {
            turn.time.time_limit = value;
            turn.time.fixed_time = true;
        }
    } else if (is(word, "sd")) {
        if (read_int(args, value)) turn.depth_limit = std::clamp(value, 1, SEARCH_DEPTH);
    } else if (is(word, "time")) {
        // One twentieth of the remaining centiseconds, in whole seconds. GUIs
        // send the clock under a fixed time per move too; it does not count then.
        if (!turn.time.fixed_time && read_int(args, value)) {
            turn.time.time_limit = clock_time_limit(value);
            turn.time.engine_clock = value;
        }
    } else if (is(word, "level")) {
        // A clock control: from now on time sets the time per search.
        turn.time.fixed_time = false;
    } else if (is(word, "undo")) {
        remove_journal_moves(1, 881, 882, 883);
    } else if (is(word, "remove")) {
        remove_journal_moves(2, 891, 892, 893);
    } else if (is(word, "setboard")) {
        set_board(args);
    } else if (is(word, "analyze")) {
        start_analysis();
    } else if (is(word, "result")) {
        xboard.force_mode = 1;
    } else if (is(word, "accepted") || is(word, "rejected")) {
        // The moves go out in SAN unless the GUI cannot read it.
        if (first_word(args, next) != nullptr && is(next, "san"))
            xboard.coordinate_moves = is(word, "rejected");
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
