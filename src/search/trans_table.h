// The transposition tables shared by the searches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "base/relaxed.h"
#include "eval/evaluate.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/clock.h"
#include "search/score.h"

namespace tarvik {

static_assert(STATIC_SCORE_LIMIT == MATE_THRESHOLD - 1, "only a found mate may pass the threshold");

// Entries of each side's table at start-up (16 MB a side), and the bounds of
// a size set later, in megabytes of both tables together.
constexpr int TT_DEFAULT_SIZE = 524288;
constexpr int TT_MIN_MB = 1;
constexpr int TT_MAX_MB = 1024;

// control word:
//   bits  0..13  depth searched (TT_DEPTH)
//   bit   14     TT_EMPTY, only in never-used entries
//   bit   15     TT_LOWER   bit 16  TT_UPPER   bit 17  TT_EXACT
//   bits 18..63  bits 18..63 of key word 0 (TT_KEY_BITS)
constexpr uint64_t TT_DEPTH = 0x3fff;
constexpr uint64_t TT_EMPTY = 0x4000;
constexpr uint64_t TT_LOWER = 0x8000;
constexpr uint64_t TT_UPPER = 0x10000;
constexpr uint64_t TT_EXACT = 0x20000;
constexpr uint64_t TT_KEY_BITS = 0xfffffffffffc0000ULL;

// 32 bytes on a 32-byte boundary, so that a probe reads one cache line.
// Search threads read and write the tables at once, word by word: `check`
// holds key word 1 XOR every other word, so that an entry whose words come
// from two stores (or two positions) does not match.
struct alignas(32) TTEntry {
    int32_t move_index;  // place of the best move in the node's list; -1 none
    int32_t score;       // for the side to move at the node
    uint64_t control;
    uint64_t check;  // key word 1 ^ control ^ tt_data_word(move_index, score, hint)
    // The move at move_index as a word (MOVE_NONE: none). Only a hint: it
    // lets the probe start loading the child's slots before the node's moves
    // exist, and nothing takes it for a move.
    uint32_t hint;
    // The search that stored it, while helper threads run (tt_search); only
    // the replacement reads it, so a torn one costs no more than a lost entry.
    uint32_t search;
};
static_assert(sizeof(TTEntry) == 32);

extern TTEntry* trans_table[2];  // by side to move
extern uint64_t tt_size;         // entries of each, a power of two
extern uint64_t tt_index_mask;   // tt_size - 1

// Set only while no search runs. With helper threads, a store spares a deeper
// entry of another position from the same search (tt_search), which the
// threads would otherwise overwrite with their shallow nodes; one thread
// always replaces, as it always has.
extern bool tt_spare_deeper;
extern uint32_t tt_search;

// Megabytes of both tables together for `entries` a side, and back.
constexpr int tt_megabytes(uint64_t entries) {
    return int(entries * 2 * sizeof(TTEntry) >> 20);
}
constexpr uint64_t tt_entries(int megabytes) {
    return (uint64_t(megabytes) << 20) / (2 * sizeof(TTEntry));
}
static_assert(tt_megabytes(TT_DEFAULT_SIZE) == 32);

// Allocates both tables, empty, with `entries` each (fatal `line_white` or
// `line_black` when that fails).
void alloc_trans_tables(uint64_t entries, unsigned long line_white, unsigned long line_black);

// Replaces both tables with empty ones of `entries` each; false, the old
// tables kept as they were, when the memory cannot be had.
bool resize_trans_tables(uint64_t entries);

// Marks every entry of both sides' tables empty.
void clear_trans_tables();

// Slots sampled for the fill figure: the first TT_FILL_SAMPLE / 2 of each side's table.
constexpr int TT_FILL_SAMPLE = 1000;

// Permille of the sampled slots in use.
int tt_fill_permille();

// The line behind a search's result as far as it can be played on the
// board, as a GUI is shown it.
constexpr int PLAYED_LINE_MOST = 512;  // longer than any line of a search
struct PlayedLine {
    MoveWord moves[PLAYED_LINE_MOST];
    int length = 0;
    bool mates = false;  // it ends in checkmate
};

// Where the table cuts a line short, it is filled up from the table to this many plies.
constexpr int LINE_FROM_TABLE = 64;

// `move` and the line `rest` behind it, played through on the board and
// taken back: it ends before a move that is not legal where it stands and
// with a move that reaches a draw (a repetition by the search's own rule, or
// the hundredth reversible ply: a GUI that plays the line out takes nothing
// behind it). With `fill`, a line that ends otherwise goes on with the moves
// the table keeps (a mate's distance, a reply to ponder on), up to
// LINE_FROM_TABLE plies. Its second move is the reply to ponder on.
void play_out_line(MoveWord move, const MoveWord* rest, bool fill, PlayedLine& line);

// The counters and the time of the search under way with the table's fill,
// in an update for its reporter.
inline SearchUpdate table_update(int depth) {
    SearchUpdate u = clock_update(depth);
    u.hashfull = tt_fill_permille();
    return u;
}

// The words of an entry that `check` covers besides the control word.
constexpr uint64_t tt_data_word(int32_t move_index, int32_t score, uint32_t hint) {
    return (uint64_t(uint32_t(score)) << 32 | uint32_t(move_index)) ^ hint;
}

// Reads the entry at `e` into `seen`; true when it is in use and whole, for
// the position with `key`.
[[gnu::always_inline]] inline bool tt_read(const TTEntry* e, const PositionKey& key,
                                           TTEntry& seen) {
    seen.control = relaxed_load(e->control);
    if ((seen.control & TT_EMPTY) || ((seen.control ^ key.word0) & TT_KEY_BITS)) return false;
    seen.move_index = relaxed_load(e->move_index);
    seen.score = relaxed_load(e->score);
    seen.hint = relaxed_load(e->hint);
    seen.check = relaxed_load(e->check);
    return (seen.check ^ seen.control ^ tt_data_word(seen.move_index, seen.score, seen.hint)) ==
           key.word1;
}

// Writes an entry for the position with `key`.
[[gnu::always_inline]] inline void tt_write(TTEntry* e, const PositionKey& key, uint64_t control,
                                            int32_t move_index, int32_t score, uint32_t hint) {
    relaxed_store(e->move_index, move_index);
    relaxed_store(e->hint, hint);
    relaxed_store(e->score, score);
    relaxed_store(e->check, key.word1 ^ control ^ tt_data_word(move_index, score, hint));
    relaxed_store(e->control, control);
}

// The entry slot of the current position in the table of the side to move.
inline TTEntry* tt_slot() {
    return &trans_table[side_to_move][history_top->key.word0 & tt_index_mask];
}

// Starts loading the slots that the current position's node reads first, so
// that the cache misses overlap with the legality test. Always inlined: GCC
// takes a plain wrapper of the builtin for a function without effects and
// drops its calls.
[[gnu::always_inline]] inline void prefetch_tt_slot() {
    __builtin_prefetch(tt_slot());
}
[[gnu::always_inline]] inline void prefetch_eval_slot() {
    __builtin_prefetch(&eval_hash[side_to_move][history_top->key.word0 & EVAL_HASH_MASK]);
}

// Word 0 of the key of the position after `m`, guessed from the current
// position's piece terms: right for a quiet move, a plain capture and a
// double step without an en-passant term, with the castling rights as they
// are. Another kind gives a wrong word, which costs one wasted prefetch;
// castling names no squares, so it gives none.
[[gnu::always_inline]] inline bool child_key_word0(MoveWord m, uint64_t& word0) {
    const MoveWord f = move_flags(m);
    if (f & (MOVE_CASTLE_SHORT | MOVE_CASTLE_LONG)) return false;
    const Square from = move_from(m);
    const Square to = move_to(m);
    const PositionKey* mover = board[from]->keys;
    word0 = history_top->ps_key.word0 ^ mover[from].word0 ^ mover[to].word0 ^
            castle_sets[castle_rights].word0;
    if (f == MOVE_CAPTURE) word0 ^= board[to]->keys[to].word0;
    return true;
}

// Starts loading the slots the child after `m` reads first: its table slot,
// and its evaluation-hash slot when `evaluates`.
[[gnu::always_inline]] inline void prefetch_child_slots(MoveWord m, bool table, bool evaluates) {
    uint64_t word0;
    if (!child_key_word0(m, word0)) return;
    if (table) __builtin_prefetch(&trans_table[other_side][word0 & tt_index_mask]);
    if (evaluates) __builtin_prefetch(&eval_hash[other_side][word0 & EVAL_HASH_MASK]);
}

// The same for a table entry's hint, which may be no move of this position
// (a zeroed or planted entry): only a man of the side to move is followed.
[[gnu::always_inline]] inline void prefetch_hint_child(MoveWord hint, bool evaluates) {
    const Square from = move_from(hint);
    const Square to = move_to(hint);
    if (hint == MOVE_NONE || from >= BOARD_SIZE || to >= BOARD_SIZE) return;
    if (board[from]->color != side_to_move) return;
    if (move_flags(hint) == MOVE_CAPTURE && board[to]->color != other_side) return;
    prefetch_child_slots(hint, true, evaluates);
}

// Looks the current position up for a search of `depth`. A matching entry
// gives its move_index as `hash_move` (-1 without a match) and its hint
// (MOVE_NONE without a match); an entry deep
// enough either settles the node (true, with `score` in the node's view) or
// narrows the node's window (a, b).
inline bool tt_probe(int depth, int& a, int& b, int& hash_move, MoveWord& hint, int& score) {
    TTEntry e;
    hash_move = -1;
    hint = MOVE_NONE;
    if (!tt_read(tt_slot(), history_top->key, e)) return false;
    const uint64_t control = e.control;
    hash_move = e.move_index;
    hint = e.hint;
    if ((control & TT_DEPTH) < uint64_t(depth)) return false;
    const int stored = e.score;
    if (control & TT_EXACT) {
        score = stored;
        return true;
    }
    if (control & TT_LOWER) {
        if (stored >= b) {
            score = stored;
            return true;
        }
        a = std::max(a, stored);
    } else if (control & TT_UPPER) {
        if (stored <= a) {
            score = stored;
            return true;
        }
        b = std::min(b, stored);
    }
    return false;
}

// Overwrites the current position's slot; the bound follows from `best`
// against the node's window (a, b) as the probe left it. `hint` is the move
// at `move_index`.
inline void tt_store(int depth, int best, int a, int b, int move_index, MoveWord hint) {
    if (uint64_t(depth) > TT_DEPTH) return;
    const PositionKey& key = history_top->key;
    const uint64_t bound = best <= a ? TT_UPPER : best >= b ? TT_LOWER : TT_EXACT;
    TTEntry* const e = tt_slot();
    if (tt_spare_deeper) {
        const uint64_t old = relaxed_load(e->control);
        if (!(old & TT_EMPTY) && ((old ^ key.word0) & TT_KEY_BITS) &&
            (old & TT_DEPTH) > uint64_t(depth) && relaxed_load(e->search) == tt_search)
            return;
        relaxed_store(e->search, tt_search);
    }
    tt_write(e, key, uint64_t(depth) | (key.word0 & TT_KEY_BITS) | bound, move_index, best,
             uint32_t(hint));
}

// The capture search's result `best` at the horizon (depth 0, no move) for
// the window (a, b), stored only over an empty entry or another horizon
// one, so that no deeper entry makes way for it. The single line does not
// store these.
inline void tt_store_horizon(int best, int a, int b) {
    const uint64_t old = relaxed_load(tt_slot()->control);
    if ((old & TT_EMPTY) || (old & TT_DEPTH) == 0) tt_store(0, best, a, b, -1, MOVE_NONE);
}

}  // namespace tarvik
