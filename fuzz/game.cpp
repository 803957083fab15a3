#include "fuzz/game.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "driver/input.h"
#include "driver/journal.h"
#include "driver/protocol.h"
#include "driver/startup.h"
#include "driver/xboard/commands.h"
#include "driver/xboard/engine_turn.h"
#include "driver/xboard/flags.h"
#include "driver/xboard/game_loop.h"
#include "fuzz/harness.h"
#include "position/board.h"
#include "position/fen.h"
#include "search/trans_table.h"

namespace tarvik::fuzz {

namespace {

constexpr size_t PIPE_ROOM = 60000;  // below the pipe's buffer, so the write never blocks

}  // namespace

void new_run(const uint8_t* data, size_t size) {
    close_journal_streams();
    std::strcpy(fen_buffer, INITIAL_FEN);
    xboard.engine_side = BLACK;
    xboard.force_mode = 0;
    xboard.analyze_mode = 1;
    xboard.coordinate_moves = false;
    xboard.analysis_changed = false;
    xboard.analyzing = 0;
    turn.time.time_limit = 0;
    turn.time.fixed_time = false;
    turn.resign_count = 0;
    turn.game_time_used = 0;
    ply = 0;
    reset_input();
    empty_journal(919, 921);
    // The start position on the board, so that an input that ends before its
    // first command leaves a sound position too.
    load_fen(INITIAL_FEN);

    int fds[2];
    if (pipe(fds) != 0) finding("pipe");
    if (size > PIPE_ROOM) size = PIPE_ROOM;
    if (write(fds[1], data, size) != ssize_t(size)) finding("write to the pipe");
    close(fds[1]);
    if (dup2(fds[0], STDIN_FILENO) < 0) finding("dup2");
    close(fds[0]);
    std::clearerr(stdin);
}

void run_game_loop(const unsigned long* allowed) {
    try {
        run_protocol();
    } catch (const FatalExit& e) {
        for (const unsigned long* a = allowed; *a != 0; a++) {
            if (*a == e.line) return;
        }
        finding("fatal line", std::to_string(e.line));
    } catch (const ProgramExit& e) {
        if (e.status != 0) finding("exit status", std::to_string(e.status));
    }
    check_position("after the game loop");
}

}  // namespace tarvik::fuzz
