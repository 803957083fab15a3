#include "driver/startup.h"

#include <csignal>
#include <cstdio>

#include "base/alloc.h"
#include "base/log.h"
#include "driver/journal.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/line_buffer.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr unsigned long HASH_SIZE_TEXT_1 = 25165776;
constexpr unsigned long HASH_SIZE_TEXT_2 = 50331600;

const char* const SQUARE_NAMES[64] = {
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6", "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2", "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1"};

void on_sigint(int signal_number) {
    std::signal(signal_number, on_sigint);
}

void print_banner() {
    log_printf("\nTARVIK version %s", VERSION_TEXT);
    log_printf(
        ", a chess engine for xboard and WinBoard\n"
        "xboard/WinBoard protocol support of 09-04-09\n"
        "\n"
        "Copyright (c) 2026 the TARVIK developers\n"
        "Licensed under the MIT License.\n"
        "This program comes with ABSOLUTELY NO WARRANTY.\n"
        "You may use, copy, change and share it under the terms of that licence,\n"
        "whose full text is in the file LICENSE of the source distribution.\n"
        "\n");
}

}  // namespace

void unbuffer_streams() {
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
}

void start_up(bool engine) {
    // Unbuffered streams, SIGINT ignored, the banner.
    if (engine) {
        unbuffer_streams();
        std::signal(SIGINT, on_sigint);
        print_banner();
        place_journal();
    }

    // Bit tables and square tables.
    init_bit_tables();
    rank_of = alloc_table<int>(BOARD_SIZE, 4845);
    file_of = alloc_table<int>(BOARD_SIZE, 4846);
    for (int s = 0; s < BOARD_SIZE; s++) rank_of[s] = file_of[s] = -1;
    for (int i = 0; i < 64; i++) {
        Square s = SQUARE_OF_INDEX[i];
        rank_of[s] = 7 - i / 8;
        file_of[s] = i % 8;
    }
    square_name = alloc_table<const char*>(BOARD_SIZE, 4853);
    for (int s = 0; s < BOARD_SIZE; s++) square_name[s] = "??";
    for (int i = 0; i < 64; i++) square_name[SQUARE_OF_INDEX[i]] = SQUARE_NAMES[i];

    // Move buffers and the history stack.
    quiet_buffer = alloc_table<MoveWord>(QUIET_BUFFER_SIZE, 4858);
    move_stack = alloc_table<MoveWord>(MOVE_STACK_SIZE, 4859);
    pv_buffer = alloc_table<MoveWord>(PV_BUFFER_SIZE, 4860);
    quiet_top = quiet_buffer;
    move_stack_top = move_stack;
    move_stack_end = move_stack + MOVE_STACK_SIZE;
    history_stack = alloc_table<HistoryEntry>(HISTORY_SIZE, 4863);
    history_stack[0].reversible = 0;
    history_base = history_top = history_stack + 1;
    history_end = history_stack + HISTORY_SIZE;
    ply = 0;

    // The hash tables, marked empty pair by pair.
    if (engine) log_printf("size of hash tables: %lu %lu\n", HASH_SIZE_TEXT_1, HASH_SIZE_TEXT_2);
    alloc_trans_tables(TT_DEFAULT_SIZE, 4873, 4874);
    eval_hash[WHITE] = alloc_hash_table<EvalHashEntry>(EVAL_HASH_SIZE, 4875);
    eval_hash[BLACK] = alloc_hash_table<EvalHashEntry>(EVAL_HASH_SIZE, 4876);
    clear_trans_tables();
    clear_eval_hash_tables();

    // Keys, evaluation tables, root list.
    init_position_keys();
    init_eval_square_tables();
    root_list = alloc_table<RootMove>(ROOT_LIST_SIZE, 4943);

    // Closing lines and prompt, then the journal is emptied.
    if (engine) {
        log_printf("\nTARVIK runs only in a winboard compatible chess gui.\n");
        log_printf("Type 'quit' or 'exit' to terminate program.\n");
        log_printf("\n> ");
        lock_journal();
        empty_journal(919, 921);
    }
}

}  // namespace tarvik
