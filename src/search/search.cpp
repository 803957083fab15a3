#include "search/search.h"

#include <algorithm>

#include "base/log.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/line_buffer.h"
#include "search/move_loop.h"
#include "search/quiesce.h"
#include "search/score.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr NodeFaultLines FAULT_LINES = {3981, 3982, 4257};

// The move order of an analysis's lines: two killer moves a ply, and the
// history of the quiet moves that cut, by the mover's kind and the square
// it goes to.
constexpr int KILLER_PLIES = 128;
struct LineOrder {
    MoveWord killers[KILLER_PLIES][2];
    uint32_t history[2][6][BOARD_SIZE];
};
constinit thread_local LineOrder line_order{};

// Order keys, highest first: the hash move, captures that take at least
// the taker's value (the more taken and the lesser taker, the sooner),
// promotions, the killers, the other captures, then the quiet moves by
// their history, which stays below HISTORY_CAP.
constexpr uint32_t KEY_HASH_MOVE = 0xffffffffu;
constexpr uint32_t KEY_CAPTURE = 0xc0000000u;
constexpr uint32_t KEY_PROMOTION = 0xb0000000u;
constexpr uint32_t KEY_KILLER = 0xa0000000u;
constexpr uint32_t KEY_LOSING_CAPTURE = 0x90000000u;
constexpr uint32_t HISTORY_CAP = 0x10000000u;

constexpr MoveWord PROMO_KINDS = PROMO_KNIGHT | PROMO_BISHOP | PROMO_ROOK | PROMO_QUEEN;
constexpr MoveWord QUIET_KINDS =
    MOVE_QUIET | MOVE_DOUBLE_STEP | MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG;
// The quiet moves with a history: castling has no from and to of its own.
constexpr MoveWord HISTORY_KINDS = MOVE_QUIET | MOVE_DOUBLE_STEP;

// The killers of the node's ply from the search's root; a search called
// outside `think` (search_root unset or left from another) counts from the
// game's start, which only costs it its killers' use.
inline MoveWord* ply_killers() {
    const HistoryEntry* root = search_root != nullptr ? search_root : history_base;
    return line_order.killers[std::clamp(int(history_top - root), 0, KILLER_PLIES - 1)];
}

inline uint32_t& history_of(MoveWord m) {
    return line_order.history[side_to_move][board[move_from(m)]->kind][move_to(m)];
}

// Writes each of the node's n moves' order key into its slot's upper half.
void key_moves(MoveWord* base, int n, int hash_move) {
    const MoveWord* killers = ply_killers();
    for (int i = 0; i < n; i++) {
        const MoveWord m = base[i];
        const MoveWord kind = move_flags(m) & ~PROMO_KINDS;
        uint32_t key;
        if (kind & QUIET_KINDS) {
            if (m == killers[0]) {
                key = KEY_KILLER + 1;
            } else if (m == killers[1]) {
                key = KEY_KILLER;
            } else {
                key = kind & HISTORY_KINDS ? history_of(m) : 0;
            }
        } else if (kind == MOVE_PROMOTION) {
            key = KEY_PROMOTION + (m & PROMO_QUEEN ? 1 : 0);
        } else {
            const int taken =
                kind == MOVE_EN_PASSANT ? PIECE_VALUE[PAWN] : board[move_to(m)]->value;
            const PieceRecord* taker = board[move_from(m)];
            key = (taken >= taker->value ? KEY_CAPTURE : KEY_LOSING_CAPTURE) + uint32_t(taken) * 8 -
                  uint32_t(taker->kind);
        }
        base[i] = m | MoveWord(key) << 32;
    }
    if (hash_move >= 0 && hash_move < n)
        base[hash_move] = uint32_t(base[hash_move]) | MoveWord(KEY_HASH_MOVE) << 32;
}

// A quiet move `m` that cut at `depth` becomes the ply's first killer and
// gains history.
void note_cut(MoveWord m, int depth) {
    if (!(move_flags(m) & QUIET_KINDS)) return;
    MoveWord* killers = ply_killers();
    if (killers[0] != m) {
        killers[1] = killers[0];
        killers[0] = m;
    }
    if (!(move_flags(m) & HISTORY_KINDS)) return;
    uint32_t& h = history_of(m);
    h += uint32_t(depth * depth);
    if (h < HISTORY_CAP) return;
    for (auto& side : line_order.history) {
        for (auto& kind : side) {
            for (uint32_t& v : kind) v /= 2;
        }
    }
}

}  // namespace

void clear_line_order() {
    line_order = {};
}

// One node of `search` or, with LINES, of `search_line`, in the lines' own
// move order with ORDERED; outside the unnamed namespace so that its
// instances keep their names in the machine code, where `search` and
// `search_line` leave no function of their own.
template <bool LINES, bool ORDERED>
int search_node(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    static_assert(LINES || !ORDERED);
    visit_count++;
    // The window, the clock, the table and the repetition test.
    NodeWindow w;
    int settled;
    if (settled_on_entry(alpha, beta, depth, pv, FAULT_LINES, true, w, settled)) return settled;
    MoveWord* const base = move_stack_top;

    // At the horizon, out of check, the capture search takes over.
    const int checked = in_check();
    // The lines keep its result in the table: their zero-window proofs and
    // re-searches come back to the same horizon positions.
    if (depth == 0 && !checked) {
        const int q = quiesce(0, w.a, w.b, 0, pv);
        if constexpr (ORDERED) tt_store_horizon(q, w.a, w.b);
        return leave_node(base, q, FAULT_LINES);
    }

    // Null move: passing and still failing high cuts the node.
    if (!null_forbidden && !checked && depth > 2 &&
        history_top->material[side_to_move] >= NULL_MOVE_MATERIAL) {
        make_move(MOVE_NULL);
        const int r =
            search_node<LINES, ORDERED>(1, w.b - 1, w.b, depth - NULL_MOVE_REDUCTION, pv + 1);
        unmake_move();
        if (r == SCORE_TIMEOUT) return r;
        if (r >= w.b) return leave_node(base, r, FAULT_LINES);
    }

    // Every pseudo-legal move of the side to move, the hash move first.
    gen_count++;
    gen_all_moves(side_to_move);
    const int new_depth = checked ? depth : depth - 1;
    if (!LINES) {
        return search_moves(base, w, depth, pv, checked, new_depth == 0, FAULT_LINES,
                            [&](int child_alpha, MoveWord* child) {
                                return search_node<LINES, ORDERED>(0, child_alpha, w.b, new_depth,
                                                                   child);
                            });
    }
    // An open window: the first move in it, each later one first in a zero
    // window above the best so far, and again in the open one only when it
    // beats it.
    bool first = true;
    const bool open = w.b - w.a > 1;
    auto score_child = [&](int child_alpha, MoveWord* child) {
        if (first || !open) {
            first = false;
            return search_node<true, ORDERED>(0, child_alpha, w.b, new_depth, child);
        }
        const int r = search_node<true, ORDERED>(0, child_alpha, child_alpha + 1, new_depth, child);
        if (r == SCORE_TIMEOUT || r <= child_alpha || r >= w.b) return r;
        return search_node<true, ORDERED>(0, child_alpha, w.b, new_depth, child);
    };
    if constexpr (!ORDERED) {
        return search_moves(base, w, depth, pv, checked, new_depth == 0, FAULT_LINES, score_child);
    } else {
        key_moves(base, int(move_stack_top - base), w.hash_move);
        LoopResult loop;
        const int r = search_moves<true>(base, w, depth, pv, checked, new_depth == 0, FAULT_LINES,
                                         score_child, loop);
        if (r != SCORE_TIMEOUT && loop.legal > 0 && loop.best >= w.b)
            note_cut(loop.best_move, depth);
        return r;
    }
}

int search(int null_forbidden, int alpha, int beta, int depth, MoveWord* pv) {
    return search_node<false, false>(null_forbidden, alpha, beta, depth, pv);
}

int search_line(int alpha, int beta, int depth, MoveWord* pv, bool ordered) {
    return ordered ? search_node<true, true>(0, alpha, beta, depth, pv)
                   : search_node<true, false>(0, alpha, beta, depth, pv);
}

}  // namespace tarvik
