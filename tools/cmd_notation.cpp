// moves, coords: the root list as SAN or coordinate texts.
#include <cstdio>

#include "movegen/movegen.h"
#include "notation/notation.h"
#include "tool.h"

using namespace tarvik;

namespace {

// One line: the text of every root-list entry in order, blank-separated.
void print_root_texts(void (*write_text)(MoveWord)) {
    gen_root_moves();
    for (int i = 0; i < root_count; i++) {
        write_text(root_list[i].move);
        std::printf(i ? " %s" : "%s", move_text);
    }
    std::printf("\n");
}

void answer_moves() {
    print_root_texts(move_to_san);
}
void answer_coords() {
    print_root_texts(move_to_coord);
}

int cmd_moves(int argc, char** argv) {
    return tool::run_batch(argc, argv, 2, answer_moves);
}
int cmd_coords(int argc, char** argv) {
    return tool::run_batch(argc, argv, 2, answer_coords);
}

tool::Register reg_moves("moves", cmd_moves, "[FEN]  (batch: one FEN per input line)");
tool::Register reg_coords("coords", cmd_coords, "[FEN]  (batch: one FEN per input line)");

}  // namespace
