// The move loop of a node, shared by the full-width search and the mate search.
#pragma once

#include <algorithm>

#include "base/assert.h"
#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/geometry.h"
#include "position/board.h"
#include "position/make_move.h"
#include "search/score.h"
#include "search/trans_table.h"

namespace tarvik {

// The list position tried first: the move a matching entry named, unless the
// node's list has no such place ("hash fault!"); the first move without one.
inline int first_move(int hash_move, int n) {
    if (hash_move < 0) return 0;
    if (hash_move >= n) {
        log_printf("hash fault!\n");
        return 0;
    }
    return hash_move;
}

struct LoopResult {
    int best;        // -SCORE_INF when no legal move was found
    int best_index;  // list position of the best move
    int legal;       // legal moves searched
};

// Visits list position `first`, then 0..n-1, of the node's n moves at `base`,
// blanking each entry once it is found illegal or searched. With a legal move
// made, `score_child(child_alpha, child_pv)` gives its result in the node's
// view for the window (child_alpha, b). The best move and its line go to `pv`;
// a result >= b ends the loop. Returns false at once on SCORE_TIMEOUT.
// `checked` says whether the side to move is in check; `child_evaluates`
// whether the children will look up their static score first.
template <class ScoreChild>
inline bool move_loop(MoveWord* base, int n, int first, int a, int b, MoveWord* pv,
                      LoopResult& result, int checked, bool child_evaluates,
                      ScoreChild&& score_child) {
    int best = -SCORE_INF;
    int best_index = 0;
    int legal = 0;
    MoveWord* child = pv + 1;
    const Square king_square = king_of(side_to_move)->square;
    for (int k = n > 0 ? -1 : 0; k < n; k++) {
        const int i = k < 0 ? first : k;
        const MoveWord m = base[i];
        if (m == MOVE_NONE) continue;
        make_move(m);
        prefetch_tt_slot();
        if (child_evaluates) prefetch_eval_slot();
        if ((checked || may_expose_king(m, king_square)) && mover_in_check()) {
            unmake_move();
            base[i] = MOVE_NONE;
            continue;
        }
        node_count++;
        const int r = score_child(std::max(best, a), child);
        unmake_move();
        // Every child leaves the move stack as it found it.
        TARVIK_ASSERT(move_stack_top == base + n);
        if (r == SCORE_TIMEOUT) return false;
        // A cut-off still counts its move as legal.
        base[i] = MOVE_NONE;
        legal++;
        if (r > best) {
            pv[0] = m;
            MoveWord* out = pv + 1;
            const MoveWord* in = child;
            while ((*out++ = *in++) != MOVE_NONE) {
            }
            best_index = i;
            best = r;
            if (r >= b) break;
            // Later children write behind the best line so far.
            child = out;
        }
    }
    result = {best, best_index, legal};
    return true;
}

// How every node of both searches ends with a score: the node's moves leave
// the move stack and the score goes back in the caller's view. A sound
// search never ends a node with -SCORE_INF; that ends the program with
// `fault_line`.
inline int leave_node(MoveWord* base, int score, unsigned long fault_line) {
    if (score == -SCORE_INF) fatal_check(fault_line);
    move_stack_top = base;
    return -score;
}

// The rest of a node once its moves are generated at `base`: the move loop
// (the hash move first), then SCORE_TIMEOUT on a time-out; with no legal
// move mate or stalemate, in the caller's view and not stored; else the
// result stored for `depth` and the node left through leave_node.
template <class ScoreChild>
inline int search_moves(MoveWord* base, int hash_move, int depth, int a, int b, MoveWord* pv,
                        int checked, bool child_evaluates, unsigned long fault_line,
                        ScoreChild&& score_child) {
    const int n = int(move_stack_top - base);
    LoopResult loop;
    if (!move_loop(base, n, first_move(hash_move, n), a, b, pv, loop, checked, child_evaluates,
                   score_child)) {
        move_stack_top = base;
        return SCORE_TIMEOUT;
    }
    if (loop.legal == 0) {
        move_stack_top = base;
        return checked ? SCORE_MATE : 0;
    }
    tt_store(depth, loop.best, a, b, loop.best_index);
    return leave_node(base, loop.best, fault_line);
}

}  // namespace tarvik
