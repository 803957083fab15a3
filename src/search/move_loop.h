// The parts of a node that the full-width search and the mate search share:
// its start, its move loop and its end.
#pragma once

#include <algorithm>

#include "base/assert.h"
#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/geometry.h"
#include "position/board.h"
#include "position/make_move.h"
#include "search/clock.h"
#include "search/line_buffer.h"
#include "search/score.h"
#include "search/trans_table.h"

namespace tarvik {

// The fatal lines of a node's own checks; each search has its own.
struct NodeFaultLines {
    unsigned long window;  // alpha >= beta
    unsigned long depth;   // depth < 0
    unsigned long score;   // the node would score -SCORE_INF
};

// A node's own window (a, b), in the view of its side to move and narrowed
// by the table, and the list position of the table's move (-1: none).
struct NodeWindow {
    int a, b;
    int hash_move;
    MoveWord hint;  // the table's word for the hash move
};

// How every node of both searches ends with a score: the node's moves leave
// the move stack and the score goes back in the caller's view. A sound
// search never ends a node with -SCORE_INF.
inline int leave_node(MoveWord* base, int score, const NodeFaultLines& lines) {
    if (score == -SCORE_INF) fatal_check(lines.score);
    move_stack_top = base;
    return -score;
}

// How every node of both searches starts, from the caller's window (alpha,
// beta) at `depth`: a sound window and depth, room for the line at `pv`,
// the clock, the table, the repetition test. True when these settle the
// node, with its result for the caller in `result` (SCORE_TIMEOUT once time
// has run out, 0 for a repetition); else `w` is set for the node. `evaluates`
// says whether the search scores its horizon statically.
[[gnu::always_inline]] inline bool settled_on_entry(int alpha, int beta, int depth, MoveWord* pv,
                                                    const NodeFaultLines& lines, bool evaluates,
                                                    NodeWindow& w, int& result) {
    if (alpha >= beta) fatal_check(lines.window);
    if (depth < 0) fatal_check(lines.depth);
    check_pv_room(pv);
    pv[0] = MOVE_NONE;
    // Out of time: the caller drops everything below.
    if (clock_test()) {
        result = SCORE_TIMEOUT;
        return true;
    }
    w.a = -beta;
    w.b = -alpha;
    // An entry deep enough settles the node or narrows its window.
    int score;
    if (tt_probe(depth, w.a, w.b, w.hash_move, w.hint, score)) {
        result = leave_node(move_stack_top, score, lines);
        return true;
    }
    // The hash move comes first: its child's slots load while this node
    // tests repetition and generates its moves.
    prefetch_hint_child(w.hint, evaluates && depth == 1);
    if (is_line_repetition(search_root)) {
        result = 0;
        return true;
    }
    return false;
}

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

// How many moves ahead of the one being searched the move loop prefetches.
constexpr int LOOK_AHEAD = 2;

struct LoopResult {
    int best;            // -SCORE_INF when no legal move was found
    int best_index;      // list position of the best move
    MoveWord best_move;  // the move there
    int legal;           // legal moves searched
};

// The list position of the unsearched move with the highest order key (the
// slot's upper half) other than `skip`, the lowest such position on a tie;
// -1 when there is none.
inline int next_ordered(const MoveWord* base, int n, int skip) {
    int pick = -1;
    uint64_t key = 0;
    for (int i = 0; i < n; i++) {
        const MoveWord m = base[i];
        if (uint32_t(m) == MOVE_NONE || i == skip) continue;
        if (pick < 0 || (m >> 32) > key) {
            pick = i;
            key = m >> 32;
        }
    }
    return pick;
}

// Visits list position `first`, then 0..n-1, of the node's n moves at `base`,
// blanking each entry once it is found illegal or searched. With a legal move
// made, `score_child(child_alpha, child_pv)` gives its result in the node's
// view for the window (child_alpha, b). The best move and its line go to `pv`;
// a result >= b ends the loop. Returns false at once on SCORE_TIMEOUT.
// `checked` says whether the side to move is in check; `child_evaluates`
// whether the children will look up their static score first. ORDERED
// visits every move by the order keys in its slot's upper half instead, and
// `first` plays no part.
template <bool ORDERED, class ScoreChild>
inline bool move_loop(MoveWord* base, int n, int first, int a, int b, MoveWord* pv,
                      LoopResult& result, int checked, bool child_evaluates,
                      ScoreChild&& score_child) {
    int best = -SCORE_INF;
    int best_index = 0;
    MoveWord best_move = MOVE_NONE;
    int legal = 0;
    MoveWord* child = pv + 1;
    const Square king_square = king_of(side_to_move)->square;
    int ahead = 0;     // list positions below it have had their children prefetched
    int pending = -1;  // ORDERED: the move to search next
    for (int k = n > 0 ? -1 : 0; k < n; k++) {
        int i;
        MoveWord m;
        if constexpr (ORDERED) {
            // The move after this one is known before this one is made, so
            // its child loads while this one is searched.
            i = k < 0 ? next_ordered(base, n, -1) : pending;
            if (i < 0) break;
            m = uint32_t(base[i]);
            if (k < 0) prefetch_child_slots(m, true, child_evaluates);
            pending = next_ordered(base, n, i);
            if (pending >= 0) prefetch_child_slots(uint32_t(base[pending]), true, child_evaluates);
        } else {
            i = k < 0 ? first : k;
            m = base[i];
            if (m == MOVE_NONE) continue;
            // The next LOOK_AHEAD moves' children load while this one is
            // searched; a child at the horizon may take less than a load.
            // Past k only `first` has been searched; the first move's own
            // child starts before the move is made.
            if (k < 0) prefetch_child_slots(m, true, child_evaluates);
            const int end =
                std::min(n, k + 1 + LOOK_AHEAD + (first > k && first <= k + LOOK_AHEAD));
            for (; ahead < end; ahead++) {
                if (ahead != first) prefetch_child_slots(base[ahead], true, child_evaluates);
            }
        }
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
            best_move = m;
            best = r;
            if (r >= b) break;
            // Later children write behind the best line so far.
            child = out;
        }
    }
    result = {best, best_index, best_move, legal};
    return true;
}

// The rest of a node once its moves are generated at `base`: the move loop
// (the hash move first), then SCORE_TIMEOUT on a time-out; with no legal
// move mate or stalemate, in the caller's view and not stored; else the
// result stored for `depth` and the node left through leave_node.
// ORDERED as in move_loop; the loop's result is left in `loop`.
template <bool ORDERED = false, class ScoreChild>
inline int search_moves(MoveWord* base, const NodeWindow& w, int depth, MoveWord* pv, int checked,
                        bool child_evaluates, const NodeFaultLines& lines, ScoreChild&& score_child,
                        LoopResult& loop) {
    const int n = int(move_stack_top - base);
    if (!move_loop<ORDERED>(base, n, first_move(w.hash_move, n), w.a, w.b, pv, loop, checked,
                            child_evaluates, score_child)) {
        move_stack_top = base;
        return SCORE_TIMEOUT;
    }
    if (loop.legal == 0) {
        move_stack_top = base;
        return checked ? SCORE_MATE : 0;
    }
    // A node that fails low has no best move: an ordered one keeps the
    // table's.
    if (ORDERED && loop.best <= w.a && w.hash_move >= 0 && w.hash_move < n) {
        tt_store(depth, loop.best, w.a, w.b, w.hash_move, w.hint);
    } else {
        tt_store(depth, loop.best, w.a, w.b, loop.best_index, loop.best_move);
    }
    return leave_node(base, loop.best, lines);
}

template <class ScoreChild>
inline int search_moves(MoveWord* base, const NodeWindow& w, int depth, MoveWord* pv, int checked,
                        bool child_evaluates, const NodeFaultLines& lines,
                        ScoreChild&& score_child) {
    LoopResult loop;
    return search_moves(base, w, depth, pv, checked, child_evaluates, lines, score_child, loop);
}

}  // namespace tarvik
