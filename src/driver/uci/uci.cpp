#include "driver/uci/uci.h"

#include <cstdio>

#include "base/log.h"
#include "driver/startup.h"
#include "driver/uci/game_record.h"
#include "driver/uci/go.h"
#include "driver/uci/input_queue.h"
#include "driver/uci/options.h"
#include "driver/words.h"
#include "search/bench.h"

namespace tarvik {

namespace {

constexpr const char* AUTHOR = "H. Dorvalen";

// The line being answered.
struct Command {
    char line[UCI_LINE_SIZE];
    bool overlong = false;
};
Command command;

void send_id() {
    log_printf("id name TARVIK %s\n", VERSION_TEXT);
    log_printf("id author %s\n", AUTHOR);
    print_options();
    log_printf("uciok\n");
}

void interpret_uci(char* line, bool overlong) {
    if (overlong) {
        // A position line that is not read leaves no position to answer for.
        constexpr const char* NOTICE = "a line longer than %d characters is ignored";
        char word[WORD_SIZE];
        if (first_word(line, word) != nullptr && is(word, "position")) {
            refuse_position(NOTICE, UCI_LINE_SIZE - 1);
        } else {
            log_printf("info string ");
            log_printf(NOTICE, UCI_LINE_SIZE - 1);
            log_printf("\n");
        }
        return;
    }
    split_words(line);
    if (token_count == 0) return;
    const char* word = tokens[0];
    if (is(word, "uci")) {
        send_id();
    } else if (is(word, "isready")) {
        apply_hash_option();
        apply_threads_option();
        log_printf("readyok\n");
    } else if (is(word, "ucinewgame")) {
        // A new game starts as a fresh process would: nothing of the last
        // game's searches is left in the tables.
        apply_hash_option();
        apply_threads_option();
        new_game();
        clear_hash_tables();
        start_choices();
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

void uci_loop(const char* first_line, bool whole) {
    start_game_record();
    start_choices();
    reset_uci_input();
    // The prompt "> " has no newline of its own: the answer must begin a line.
    log_printf("\n");
    if (whole) {
        std::snprintf(command.line, UCI_LINE_SIZE, "%s", first_line);
    } else {
        resume_line(first_line);
        next_line(command.line, command.overlong);
    }
    while (true) {
        interpret_uci(command.line, command.overlong);
        if (!next_line(command.line, command.overlong)) return;
        if (take_dropped_position()) forget_position();
    }
}

}  // namespace tarvik
