#include "movegen/perft.h"

#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"

namespace tarvik {

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move, other_side);
    MoveWord* const end = move_stack_top;
    uint64_t leaves = 0;
    for (MoveWord* m = base; m < end; m++) {
        make_move(*m);
        if (!mover_in_check()) leaves += depth == 1 ? 1 : perft(depth - 1);
        unmake_move();
    }
    move_stack_top = base;
    return leaves;
}

}  // namespace tarvik
