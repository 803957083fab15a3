#include "driver/xboard/game_loop.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/input.h"
#include "driver/journal.h"
#include "driver/words.h"
#include "driver/xboard/commands.h"
#include "driver/xboard/engine_turn.h"
#include "driver/xboard/flags.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/input.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/piece_lists.h"

namespace tarvik {

namespace {

// The start position, then every journal move on top of it.
void replay_journal() {
    load_fen(fen_buffer);
    std::FILE* f = open_journal_for_reading(522);
    char line[JOURNAL_LINE_SIZE];
    char word[WORD_SIZE];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        if (first_word(line, word) == nullptr) continue;
        gen_root_moves();
        int index = find_move(word, 0);
        if (index < 0) {
            // Not "move WORD": a GUI would read that as the engine's move.
            log_printf("Error (illegal move in game.txt): %s\n", word);
            list_root_moves();
            fatal_check(473);
        }
        make_move(root_list[index].move);
    }
    compact_piece_lists();
    if (std::fclose(f) != 0) fatal_check(524);
}

// No legal move is left; the wording depends on analyze_mode. The
// result line names the winner, so that a GUI records the right one. (Set-up
// refuses a position whose side not to move is in check, so a stalemate never
// shows a mate.)
void announce_game_end() {
    if (in_check()) {
        if (xboard.analyze_mode) {
            // Ends its line: a pong after it must begin one.
            log_printf(" >>> Shortest Mate Found <<< \n");
        } else {
            log_printf("%sis mate!\n", SIDE_NAME[side_to_move]);
            log_printf(side_to_move == BLACK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
        }
    } else if (!xboard.analyze_mode) {
        log_printf("stale mate!\n");
        log_printf("1/2-1/2 {stalemate}\n");
    }
}

// The position whose analysis last ran to its end: analysing it again would
// only print the same lines.
struct Analysed {
    bool valid;
    PositionKey key;
};
Analysed analysed = {false, {0, 0}};

void analyse_unless_done() {
    const PositionKey& key = history_top->key;
    if (!xboard.analysis_changed && analysed.valid && analysed.key.word0 == key.word0 &&
        analysed.key.word1 == key.word1)
        return;
    xboard.analysis_changed = false;
    analysis_search();
    // A search that a line ended is not done: that line may change nothing.
    analysed = {!analysis_input_waiting(), key};
}

// The next line with a word into `line` and its first word into `word`;
// false at the end of input. "." (XBoard's status request while analysing)
// asks for nothing and changes nothing, so it does not even start a pass.
bool read_command(char* line, char* word, const char*& first_line) {
    do {
        if (first_line != nullptr) {
            std::snprintf(line, INPUT_LINE_SIZE, "%s", first_line);
            first_line = nullptr;
        } else if (bool cut; !read_line(XBOARD_LINES, line, cut)) {
            return false;
        }
        if (first_word(line, word) == nullptr) word[0] = '\0';
    } while (is(word, "."));
    return true;
}

}  // namespace

void game_loop(int side, const char* first_line) {
    xboard.engine_side = side;
    char line[INPUT_LINE_SIZE];
    char word[WORD_SIZE];
    while (true) {
        // Rebuild the game from the set-up position and the journal.
        replay_journal();

        // The third occurrence of the position is claimed; the game goes on.
        if (count_repetitions(2) >= 2) {
            log_printf("draw by rep!\n");
            log_printf("1/2-1/2 {draw by repetition}\n");
        }

        // A finished game is announced; otherwise the engine may move.
        gen_root_moves();
        if (root_count == 0) {
            announce_game_end();
        } else if (side_to_move == xboard.engine_side && xboard.force_mode == 0) {
            engine_turn();
            continue;
        }

        // While analysing, the position just replayed is analysed before the
        // next line is read, unless one is already waiting or it is done.
        if (xboard.analyzing) analyse_unless_done();

        // One line of input for the interpreter: the one that chose this
        // protocol first.
        if (!read_command(line, word, first_line)) return;
        if (word[0] == '\0') continue;
        interpret_command(word, line);
    }
}

}  // namespace tarvik
