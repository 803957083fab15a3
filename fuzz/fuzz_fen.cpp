// Target 1: load_fen on arbitrary bytes. The bytes up to the first NUL are
// the FEN text; when it is accepted, every root move is printed in both
// notations, found again from each text, made and taken back (with one
// reply level below it), each step followed by the position checker. The
// bytes after the NUL then pick a line of moves, played with compaction after
// each one as the game loop does after a replay.
#include <cstring>
#include <string>

#include "base/log.h"
#include "eval/evaluate.h"
#include "fuzz/harness.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/input.h"
#include "notation/notation.h"
#include "position/check.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/piece_lists.h"

using namespace tarvik;
using namespace tarvik::fuzz;

namespace {

// Fatal lines that an accepted text may still reach: a king that can be taken
// (the side not to move is in check), a root list that would overflow, and
// a line of moves longer than the history stack.
bool accepted_fatal(unsigned long line) {
    return line == 2411 || line == 2415 || line == 2498 || line == 4487 || line == 2390;
}

int copy_root_list(MoveWord* moves) {
    for (int i = 0; i < root_count; i++) moves[i] = root_list[i].move;
    return root_count;
}

void check_notation(int index) {
    const MoveWord m = root_list[index].move;
    const PositionSnapshot before = take_snapshot();
    move_to_san(m);
    const std::string san = move_text;
    if (san.empty() || san == "??") finding("SAN of a legal move", san);
    move_to_coord(m);
    const std::string coord = move_text;
    if (coord.empty()) finding("empty coordinate text");
    std::string diff = snapshot_difference(before, take_snapshot());
    if (!diff.empty()) finding("move_to_san changed the position", diff);
    if (find_move(san.c_str(), 0) != index) finding("SAN finds another move", san);
    if (find_move(coord.c_str(), 0) != index) finding("coordinates find another move", coord);
}

// Make, check, (recurse), unmake, compare with the position before.
void make_and_take_back(MoveWord m, int replies) {
    const PositionSnapshot before = take_snapshot();
    make_move(m);
    check_position("make_move");
    if (mover_in_check()) finding("a root move leaves the king attacked");
    evaluate();
    if (replies > 0) {
        gen_root_moves();
        MoveWord moves[ROOT_LIST_SIZE];
        const int n = copy_root_list(moves);
        for (int i = 0; i < n; i++) make_and_take_back(moves[i], replies - 1);
    }
    unmake_move();
    check_position("unmake_move");
    std::string diff = snapshot_difference(before, take_snapshot());
    if (!diff.empty()) finding("unmake_move did not restore", diff);
}

void explore(const uint8_t* choices, size_t count) {
    evaluate();
    gen_root_moves();
    for (int i = 0; i < root_count; i++) check_notation(i);
    MoveWord moves[ROOT_LIST_SIZE];
    const int n = copy_root_list(moves);
    for (int i = 0; i < n; i++) make_and_take_back(moves[i], 1);

    for (size_t c = 0; c < count; c++) {
        gen_root_moves();
        if (root_count == 0) break;
        make_move(root_list[choices[c] % root_count].move);
        compact_piece_lists();
        check_position("compaction");
        evaluate();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    init_engine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Text text(data, size);
    try {
        load_fen(text.bytes);
    } catch (const FatalExit&) {
        return 0;
    }
    check_position("load_fen");
    const size_t fen_length = std::strlen(text.bytes);
    const size_t rest = fen_length < size ? size - fen_length - 1 : 0;
    try {
        explore(data + size - rest, rest);
    } catch (const FatalExit& e) {
        if (!accepted_fatal(e.line))
            finding("fatal line after an accepted FEN", std::to_string(e.line));
    }
    return 0;
}
