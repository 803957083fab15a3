#include "movegen/perft.h"

#include "movegen/attack.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "position/make_move.h"

namespace tarvik {

namespace {

// The legal moves of the current position, counted without recursing: a
// move that cannot expose the king is legal as generated; only the others
// are made, tested and unmade.
uint64_t count_legal_moves(const MoveWord* base, const MoveWord* end) {
    const int checked = in_check();
    const Square king_square = king_of(side_to_move)->square;
    uint64_t legal = 0;
    for (const MoveWord* m = base; m < end; m++) {
        if (!checked && !may_expose_king(*m, king_square)) {
            legal++;
            continue;
        }
        make_move(*m);
        legal += !mover_in_check();
        unmake_move();
    }
    return legal;
}

}  // namespace

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move, other_side);
    MoveWord* const end = move_stack_top;
    uint64_t leaves = 0;
    if (depth == 1) {
        leaves = count_legal_moves(base, end);
    } else {
        for (MoveWord* m = base; m < end; m++) {
            make_move(*m);
            if (!mover_in_check()) leaves += perft(depth - 1);
            unmake_move();
        }
    }
    move_stack_top = base;
    return leaves;
}

}  // namespace tarvik
