// The capture search, the full-width search with its table, and think.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "driver/xboard/thinking.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "search/bench.h"
#include "search/quiesce.h"
#include "search/score.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "support.h"
#include "table_setup.h"

using namespace tarvik;
using support::bench_count;
using support::coord_of;
using support::ensure_started;
using support::san_of;
using tarvik::test::own_entry;
using tarvik::test::plant_entry;

namespace {

// A fresh position from FEN with empty tables, so results do not depend on
// what an earlier test left behind.
void set_position(const std::string& fen) {
    ensure_started();
    clear_hash_tables();
    load_fen((fen + " ").c_str());
    start_clock({}, QUIET_REPORTER);
}

// Plays the legal move with this coordinate text.
void play(const std::string& coord) {
    gen_root_moves();
    for (int i = 0; i < root_count; i++) {
        if (coord_of(root_list[i].move) == coord) {
            make_move(root_list[i].move);
            return;
        }
    }
    FAIL() << "no legal move " << coord;
}

// think on the current position; returns its output lines.
std::vector<std::string> run_think(int depth, int seconds = 1000000) {
    gen_root_moves();
    testing::internal::CaptureStdout();
    think({.depth = depth, .cpu_time = seconds * US_PER_SECOND}, XBOARD_REPORTER);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

// The search of the current position seen from the side that just moved,
// with the full window.
int search_here(int depth, int null_forbidden = 0) {
    return search(null_forbidden, -SCORE_INF, SCORE_INF, depth, pv_buffer);
}

// A line cut at every blank; a double blank gives an empty field.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ' ') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool is_number(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

bool numbers_then_blank(const std::vector<std::string>& f) {
    return f.size() >= 5 && is_number(f[0]) && is_number(f[1]) && is_number(f[2]) &&
           is_number(f[3]) && f[4].empty();
}

// "iteration score time nodes " and one " SAN" per move.
bool is_thinking_line(const std::vector<std::string>& f) {
    if (!numbers_then_blank(f) || f.size() < 6) return false;
    for (size_t i = 5; i < f.size(); i++) {
        if (f[i].empty()) return false;
    }
    return true;
}

// The same four figures and no moves.
bool is_timeout_line(const std::vector<std::string>& f) {
    return numbers_then_blank(f) && f.size() == 5;
}

// "iteration", one " SAN" per move, then " raw-score".
bool is_takeover_line(const std::vector<std::string>& f) {
    if (f.size() < 3 || !is_number(f[0]) || !is_number(f.back())) return false;
    for (size_t i = 1; i + 1 < f.size(); i++) {
        if (f[i].empty() || is_number(f[i])) return false;
    }
    return true;
}

constexpr const char* MATE_IN_ONE =
    "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";

// ---- capture search ------------------------------------------------------

TEST(Quiesce, StandPatAtOrAboveBetaMakesNoMove) {
    set_position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int stand = evaluate();
    visit_count = 0;
    EXPECT_EQ(quiesce(0, stand - 10, stand, 0, pv_buffer), stand);
    EXPECT_EQ(visit_count, 1);
    EXPECT_EQ(pv_buffer[0], MOVE_NONE);
}

TEST(Quiesce, WinsAHangingQueenAndKeepsTheLine) {
    set_position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int stand = evaluate();
    const int score = quiesce(0, -SCORE_INF, SCORE_INF, 0, pv_buffer);
    EXPECT_GT(score, stand);
    EXPECT_EQ(coord_of(pv_buffer[0]), "e4d5");
    EXPECT_EQ(pv_buffer[1], MOVE_NONE);
}

// A capture by a pinned man, or by the king of a defended man, is thrown out.
TEST(Quiesce, IllegalCapturesAreDiscarded) {
    for (const char* fen : {"4r1k1/8/8/8/3p4/4B3/8/4K3 w - - 0 1",   // bishop pinned on e3
                            "4k3/8/8/8/8/2b5/3n4/4K3 w - - 0 1"}) {  // d2 defended by c3
        set_position(fen);
        const int stand = evaluate();
        EXPECT_EQ(quiesce(0, -SCORE_INF, SCORE_INF, 0, pv_buffer), stand) << fen;
        EXPECT_EQ(pv_buffer[0], MOVE_NONE) << fen;
    }
}

// From capture depth 2 a victim counts only once it has captured itself,
// here or in the game's own moves.
TEST(Quiesce, DeepVictimsMustHaveCaptured) {
    set_position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int stand = evaluate();
    EXPECT_GT(quiesce(0, -SCORE_INF, SCORE_INF, 1, pv_buffer), stand);
    EXPECT_EQ(quiesce(0, -SCORE_INF, SCORE_INF, 2, pv_buffer), stand);
    EXPECT_EQ(pv_buffer[0], MOVE_NONE);

    set_position("3qk3/8/8/3P4/4P3/8/8/4K3 b - - 0 1");
    play("d8d5");
    quiesce(0, -SCORE_INF, SCORE_INF, 2, pv_buffer);
    EXPECT_EQ(coord_of(pv_buffer[0]), "e4d5");
}

TEST(Quiesce, NegatedCallMirrorsThePlainOne) {
    set_position("r3k3/1P6/8/3q4/4P3/8/8/4K3 w q - 0 1");
    for (int window : {SCORE_INF, 500, 50}) {
        const int plain = quiesce(0, -window, window, 0, pv_buffer);
        const int negated = quiesce(1, -window, window, 0, pv_buffer);
        EXPECT_EQ(negated, -plain) << window;
    }
}

TEST(Quiesce, PromotingCaptureTriesTheQueenFirst) {
    set_position("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    quiesce(0, -SCORE_INF, SCORE_INF, 0, pv_buffer);
    EXPECT_EQ(coord_of(pv_buffer[0]), "b7a8Q");
}

// ---- full-width search ---------------------------------------------------

// Mated and stalemated nodes, at the horizon and deeper, in the mover's view.
TEST(Search, MateAndStalemateScores) {
    struct Case {
        const char* fen;
        int depth;
        int expected;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, SCORE_MATE},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 3, SCORE_MATE},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1, 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, 0},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(search_here(c.depth), c.expected) << c.fen << " depth " << c.depth;
        EXPECT_EQ(pv_buffer[0], MOVE_NONE);
    }
}

// The lines' search proves the moves after the first in a zero window and
// searches again only those that beat the best so far, in the plain order or
// in its own: in an open window it scores each position as the plain search
// does, and inside a window that holds the score it gives that score, not a
// bound.
TEST(Search, LineSearchScoresAsThePlainOne) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8", 3},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
        {"8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40", 4},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3},  // mate in two
    };
    for (const Case& c : cases) {
        for (const bool ordered : {false, true}) {
            SCOPED_TRACE(ordered ? "ordered" : "plain order");
            set_position(c.fen);
            const int plain = search_here(c.depth);
            clear_line_order();
            set_position(c.fen);
            EXPECT_EQ(search_line(-SCORE_INF, SCORE_INF, c.depth, pv_buffer, ordered), plain)
                << c.fen;
            set_position(c.fen);
            EXPECT_EQ(search_line(plain - 1, plain + 1, c.depth, pv_buffer, ordered), plain)
                << c.fen;
            EXPECT_NE(pv_buffer[0], MOVE_NONE) << c.fen;
        }
    }
}

// Kings walk back and forth in the game; Black, a queen down, looks for a
// draw by going back to g8, a position that stands on the history stack.
TEST(Search, RepetitionOfAGamePositionScoresZero) {
    set_position("7k/8/8/8/8/8/8/3Q2K1 b - - 0 1");
    ASSERT_GT(search_here(3), 1000);  // seen from White, without the game behind it

    set_position("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1");
    play("g1h1");
    play("g8h8");
    play("h1g1");
    EXPECT_EQ(search_here(3), 0);
    set_position("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1");
    play("g1h1");
    play("g8h8");
    play("h1g1");
    play("h8g8");
    EXPECT_EQ(search_here(3), 0);
    EXPECT_EQ(pv_buffer[0], MOVE_NONE);

    // From the root on, a position of the game is a draw only where it
    // stood twice before: once is no draw yet, and Black is lost.
    struct Case {
        std::vector<std::string> game;
        bool drawn;
    };
    const Case cases[] = {
        {{"g1h1", "g8h8", "h1g1"}, false},
        {{"g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8", "h1g1"}, true},
    };
    for (const Case& c : cases) {
        set_position("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1");
        for (const std::string& m : c.game) play(m);
        run_think(3);
        if (c.drawn) {
            EXPECT_EQ(chosen_score, 0) << c.game.size();
            EXPECT_EQ(coord_of(root_list[root_best].move), "h8g8");
        } else {
            EXPECT_LT(chosen_score, -1000) << c.game.size();
        }
    }
}

// Depth of the entry that the position after a null move left, -1 if none.
int null_child_entry_depth() {
    make_move(MOVE_NULL);
    const TTEntry* e = own_entry();
    unmake_move();
    return e ? int(e->control & TT_DEPTH) : -1;
}

// A null move at depth 4 leaves an entry of depth 1 for the same men with
// the other side to move; no real line of four plies reaches that position.
TEST(Search, NullMoveConditions) {
    struct Case {
        const char* what;
        const char* fen;
        int depth;
        int null_forbidden;
        bool tried;
    };
    const Case cases[] = {
        {"two rooks, 3120", "4k3/pppp4/8/8/8/8/8/R3K2R w - - 0 1", 4, 0, true},
        {"in check", "4k3/pppp4/8/8/8/8/4r3/R3K2R w - - 0 1", 4, 0, false},
        {"queen only, 2940", "4k3/pppp4/8/8/8/8/8/3QK3 w - - 0 1", 4, 0, false},
        {"after a null move", "4k3/pppp4/8/8/8/8/8/R3K2R w - - 0 1", 4, 1, false},
        // A null move here would search depth -1 and end in fatal 3982.
        {"depth 2", "4k3/pppp4/8/8/8/8/8/R3K2R w - - 0 1", 2, 0, false},
        {"depth 1", "4k3/pppp4/8/8/8/8/8/R3K2R w - - 0 1", 1, 0, false},
    };
    fatal_throws = true;
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_NO_THROW(search_here(c.depth, c.null_forbidden)) << c.what;
        EXPECT_EQ(null_child_entry_depth() == 1, c.tried) << c.what;
    }
    fatal_throws = false;
}

constexpr const char* MIDDLEGAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// A settling entry answers alone: one position entered, no line.
TEST(Search, EntryServesAtItsDepthOrLess) {
    struct Case {
        int entry_depth;
        uint64_t bound;
        int stored;
        int alpha, beta;  // in the view of the side that moved into the node
        int depth;
        bool served;
    };
    const Case cases[] = {
        {3, TT_EXACT, 77, -SCORE_INF, SCORE_INF, 3, true},
        {3, TT_EXACT, 77, -SCORE_INF, SCORE_INF, 0, true},
        {3, TT_EXACT, 77, -SCORE_INF, SCORE_INF, 4, false},
        {3, TT_LOWER, 77, -77, SCORE_INF, 2, true},  // the node's beta is 77
        {3, TT_LOWER, 77, -78, SCORE_INF, 2, false},
        {3, TT_UPPER, 77, -SCORE_INF, -77, 2, true},  // the node's alpha is 77
        {3, TT_UPPER, 77, -SCORE_INF, -76, 2, false},
    };
    for (const Case& c : cases) {
        set_position(MIDDLEGAME);
        plant_entry(c.entry_depth, c.bound, c.stored, 0);
        visit_count = 0;
        const int r = search(0, c.alpha, c.beta, c.depth, pv_buffer);
        EXPECT_EQ(visit_count == 1, c.served) << c.depth << " " << c.bound;
        if (c.served) {
            EXPECT_EQ(r, -c.stored);
            EXPECT_EQ(pv_buffer[0], MOVE_NONE);
        }
    }
}

// The lines keep a capture search's result at the horizon in the table, over
// an empty entry or another horizon one only: a deeper entry stays, for the
// single line and for the lines' own deeper nodes.
TEST(Search, HorizonEntryTakesNoDeeperEntrysPlace) {
    struct Case {
        int planted_depth;  // -1: none
        int depth, score;   // of the entry found afterwards
    };
    const Case cases[] = {{-1, 0, 55}, {0, 0, 55}, {3, 3, 77}};
    for (const Case& c : cases) {
        set_position(MIDDLEGAME);
        clear_trans_tables();
        if (c.planted_depth >= 0) plant_entry(c.planted_depth, TT_EXACT, 77, 0);
        tt_store_horizon(55, -100, 100);
        const TTEntry* e = own_entry();
        ASSERT_NE(e, nullptr) << c.planted_depth;
        EXPECT_EQ(e->control & TT_DEPTH, uint64_t(c.depth)) << c.planted_depth;
        EXPECT_EQ(e->score, c.score) << c.planted_depth;
    }
}

// With a window that any move cuts, the first move tried is the line
// (depth 2: no null move comes first).
TEST(Search, HashMoveIsTriedFirstWhenTooShallow) {
    set_position(MIDDLEGAME);
    const MoveWord* list = move_stack_top;
    gen_all_moves(side_to_move);
    const MoveWord first = list[0], chosen = list[7];
    move_stack_top = move_stack;
    search(0, 28999, 29000, 2, pv_buffer);
    EXPECT_EQ(pv_buffer[0], first);

    set_position(MIDDLEGAME);
    plant_entry(1, TT_EXACT, 0, 7);
    search(0, 28999, 29000, 2, pv_buffer);
    EXPECT_EQ(pv_buffer[0], chosen);
}

// The table keeps the word of the move it names, and a hint that is no move
// of the position (a zeroed, planted or foreign entry) changes nothing: it
// is only followed for a man of the side to move, onto the board.
TEST(Search, TableHintIsTheNamedMoveAndAForeignOneChangesNothing) {
    set_position(MIDDLEGAME);
    search_here(3);
    const TTEntry* root = own_entry();
    ASSERT_NE(root, nullptr);
    MoveWord* const list = move_stack_top;
    gen_all_moves(side_to_move);
    ASSERT_GE(root->move_index, 0);
    EXPECT_EQ(MoveWord(root->hint), list[root->move_index]);
    move_stack_top = list;

    set_position(MIDDLEGAME);
    plant_entry(1, TT_EXACT, 0, 7);
    visit_count = 0;
    search(0, 28999, 29000, 2, pv_buffer);
    const MoveWord chosen = pv_buffer[0];
    const int64_t visits = visit_count;

    const Square f3 = square_at(5, 3), e3 = square_at(4, 3), e2 = square_at(4, 2);
    const Square f6 = square_at(5, 6), e4 = square_at(4, 4), g5 = square_at(6, 5);
    const Square e1 = square_at(4, 1);
    const struct {
        const char* what;
        MoveWord hint;
    } cases[] = {
        {"zeroed entry", 0},
        {"from past the board", make_move_word(255, 255, MOVE_QUIET)},
        {"to past the board", make_move_word(f3, 250, MOVE_CAPTURE)},
        {"from an empty square", make_move_word(e3, e2, MOVE_QUIET)},
        {"a man of the other side", make_move_word(f6, e4, MOVE_CAPTURE)},
        {"capture of an empty square", make_move_word(f3, g5, MOVE_CAPTURE)},
        {"capture of an own man", make_move_word(f3, e1, MOVE_CAPTURE)},
    };
    for (const auto& c : cases) {
        set_position(MIDDLEGAME);
        plant_entry(1, TT_EXACT, 0, 7, c.hint);
        visit_count = 0;
        search(0, 28999, 29000, 2, pv_buffer);
        EXPECT_EQ(pv_buffer[0], chosen) << c.what;
        EXPECT_EQ(visit_count, visits) << c.what;
    }
}

TEST(Search, OutOfRangeMoveIndexIsAHashFault) {
    set_position(MIDDLEGAME);
    const int clean = search_here(2);
    const std::vector<MoveWord> clean_line(pv_buffer, pv_buffer + 3);

    set_position(MIDDLEGAME);
    plant_entry(0, TT_EXACT, 0, 200);
    testing::internal::CaptureStdout();
    const int faulty = search_here(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hash fault!\n");
    EXPECT_EQ(faulty, clean);
    EXPECT_EQ(std::vector<MoveWord>(pv_buffer, pv_buffer + 3), clean_line);

    // No moves and no entry: nothing to report.
    set_position("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    testing::internal::CaptureStdout();
    search_here(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The prefetch look-ahead's guess of a child's key is the real one after
// every quiet move, plain capture and double step that keeps the castling
// rights and gives no en-passant term (the others only waste a prefetch);
// castling gives no guess.
TEST(Search, ChildKeyGuessIsTheRealKeyForThePlainKinds) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    int compared[3] = {0, 0, 0};  // quiet, capture, double step
    int castlings = 0;
    for (const char* fen : positions) {
        set_position(fen);
        MoveWord* const base = move_stack_top;
        gen_all_moves(side_to_move);
        MoveWord* const end = move_stack_top;
        for (const MoveWord* m = base; m < end; m++) {
            const MoveWord f = move_flags(*m);
            uint64_t guess = 0;
            const bool guessed = child_key_word0(*m, guess);
            if (f == MOVE_CASTLE_SHORT || f == MOVE_CASTLE_LONG) {
                EXPECT_FALSE(guessed) << coord_of(*m);
                castlings++;
                continue;
            }
            EXPECT_TRUE(guessed) << coord_of(*m);
            const int rights = castle_rights;
            make_move(*m);
            const PositionKey key = history_top->key;
            const bool keeps_terms =
                castle_rights == rights &&
                (key.word0 ^ history_top->ps_key.word0) == castle_sets[castle_rights].word0;
            unmake_move();
            const int kind = f == MOVE_QUIET         ? 0
                             : f == MOVE_CAPTURE     ? 1
                             : f == MOVE_DOUBLE_STEP ? 2
                                                     : -1;
            if (kind < 0 || !keeps_terms) continue;
            EXPECT_EQ(guess, key.word0) << fen << " " << coord_of(*m);
            compared[kind]++;
        }
        move_stack_top = base;
    }
    EXPECT_GT(compared[0], 0);
    EXPECT_GT(compared[1], 0);
    EXPECT_GT(compared[2], 0);
    EXPECT_EQ(castlings, 4);
}

// The line buffer and the move stack end in fatal lines of their own, never
// past their ends.
TEST(Search, BufferGuards) {
    set_position(MIDDLEGAME);
    fatal_throws = true;
    testing::internal::CaptureStdout();
    try {
        search(0, -SCORE_INF, SCORE_INF, 1, pv_buffer + PV_BUFFER_SIZE);
        ADD_FAILURE() << "no fatal for the line buffer";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.line, 4258u);
    }
    move_stack_top = move_stack_end - QUIESCE_MOVE_ROOM + 1;
    try {
        quiesce(0, -SCORE_INF, SCORE_INF, 0, pv_buffer);
        ADD_FAILURE() << "no fatal for the move stack";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.line, 4259u);
    }
    testing::internal::GetCapturedStdout();
    fatal_throws = false;
    move_stack_top = move_stack;
}

// ---- think ----------------------------------------------------------------

TEST(Think, MateInOneEndsTheFirstIteration) {
    set_position(MATE_IN_ONE);
    const std::vector<std::string> lines = run_think(32);
    EXPECT_EQ(chosen_score, SCORE_MATE);
    EXPECT_EQ(san_of(root_list[root_best].move), "Qxf7#");
    ASSERT_GE(lines.size(), 3u);
    // The take-over pair that ends the iteration.
    EXPECT_EQ(lines[lines.size() - 2], "1 Qxf7# 28000");
    EXPECT_EQ(lines.back(), "1 5600 0 0  Qxf7#");
    for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 2), "1 ") << line;
}

// Every line is a thinking line, or a take-over notice followed by the
// thinking line of the same move; scores and node figures as printed.
TEST(Think, ThinkingLineFormats) {
    set_position(MIDDLEGAME);
    const std::vector<std::string> lines = run_think(4);
    ASSERT_FALSE(lines.empty());
    int iteration = 1;
    int takeovers = 0;
    int best_shown = 0;  // the score of the last thinking line
    for (size_t i = 0; i < lines.size(); i++) {
        const std::vector<std::string> f = fields(lines[i]);
        if (is_thinking_line(f)) {
            const int it = std::stoi(f[0]);
            EXPECT_TRUE(it == iteration || it == iteration + 1) << lines[i];
            iteration = it;
            EXPECT_EQ(std::stoi(f[3]) % 5, 0) << lines[i];
            best_shown = std::stoi(f[1]);
            continue;
        }
        ASSERT_TRUE(is_takeover_line(f)) << lines[i];
        ASSERT_LT(i + 1, lines.size());
        const std::vector<std::string> next = fields(lines[i + 1]);
        ASSERT_TRUE(is_thinking_line(next)) << lines[i + 1];
        takeovers++;
        EXPECT_EQ(f[0], next[0]);
        EXPECT_EQ(f[1], next[5]);
        // A take-over beats the best line so far (shown in fifths, rounded).
        EXPECT_GE(std::stoi(f.back()), best_shown * 5 - 2) << lines[i];
    }
    EXPECT_GT(takeovers, 0);
    EXPECT_EQ(iteration, 4);
    const std::vector<std::string> last = fields(lines.back());
    ASSERT_TRUE(is_thinking_line(last));
    EXPECT_EQ(std::stoi(last[1]), int(std::lround(chosen_score / 5.0)));
    EXPECT_EQ(last[5], san_of(root_list[root_best].move));
}

// The root-move report numbers the entries of an iteration 1, 2, ... in
// the order searched, each entry once, also when a take-over brings the
// first best entry round again (from the start, d4 takes over from Nc3).
std::vector<std::vector<int>> root_numbers;  // per iteration: entry -> number, 0 unreported
void record_root_move(const SearchUpdate& u) {
    if (int(root_numbers.size()) < u.depth) root_numbers.resize(u.depth);
    std::vector<int>& numbers = root_numbers[u.depth - 1];
    numbers.resize(root_count);
    EXPECT_EQ(u.move, root_list[u.entry].move);
    EXPECT_TRUE(numbers[u.entry] == 0 || numbers[u.entry] == u.number) << u.depth << " " << u.entry;
    numbers[u.entry] = u.number;
}

TEST(Think, RootMovesAreNumberedOncePerIteration) {
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    root_numbers.clear();
    gen_root_moves();
    think({.depth = 4}, {.root_move = record_root_move});
    ASSERT_EQ(root_numbers.size(), 4u);
    for (std::vector<int> numbers : root_numbers) {
        std::sort(numbers.begin(), numbers.end());
        for (int k = 0; k < root_count; k++) EXPECT_EQ(numbers[k], k + 1);
    }
}

// A time limit of 0: the first clock update ends the search with the timeout line.
TEST(Think, TimeLimitZeroEndsAtTheFirstClockUpdate) {
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const PositionKey key = history_top->key;
    const HistoryEntry* top = history_top;
    const std::vector<std::string> lines = run_think(32, 0);
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> f = fields(lines.back());
    ASSERT_TRUE(is_timeout_line(f)) << lines.back();
    EXPECT_EQ(std::stoi(f[1]), int(std::lround(root_list[root_best].score / 5.0)));
    EXPECT_EQ(chosen_score, root_list[root_best].score);
    // One step booked: just over CLOCK_STEP microseconds of processor time.
    EXPECT_GT(search_clock.cpu_elapsed, CLOCK_STEP);
    EXPECT_LT(search_clock.cpu_elapsed, 5 * CLOCK_STEP);
    EXPECT_EQ(history_top, top);
    EXPECT_EQ(history_top->key.word0, key.word0);
    EXPECT_EQ(history_top->key.word1, key.word1);
}

// A ponder search has no wall-clock limit until its ponderhit; from then on
// its own limits count from the ponderhit. With a limit of 0 the search
// ends once its first iteration is done: at the next iteration's first
// clock look after the poll, which is asked at every look.
struct PonderCase {
    const char* what;
    bool ponder;
    SearchEvent poll;
    bool cut;  // the search ends before its depth
};

SearchEvent ponder_poll_answer = SearchEvent::NONE;
int last_iteration = 0;

TEST(Think, PonderhitStartsTheLimits) {
    const PonderCase cases[] = {
        {"pondering without its ponderhit", true, SearchEvent::NONE, false},
        {"pondering with its ponderhit", true, SearchEvent::PONDERHIT, true},
        {"a ponderhit outside pondering", false, SearchEvent::PONDERHIT, true},
        {"neither", false, SearchEvent::NONE, true},
    };
    const SearchReporter reporter = {
        .thinking_line = [](const SearchUpdate& u) { last_iteration = u.depth; },
        .input_poll = [] { return ponder_poll_answer; },
    };
    for (const PonderCase& c : cases) {
        set_position("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8");
        gen_root_moves();
        ponder_poll_answer = c.poll;
        last_iteration = 0;
        think({.depth = 5, .wall_time = 0, .poll_step = 1, .ponder = c.ponder}, reporter);
        EXPECT_EQ(last_iteration < 5, c.cut) << c.what << ": iteration " << last_iteration;
        EXPECT_GE(last_iteration, 1) << c.what;
    }
}

// Positions whose material alone passes the mate threshold: the search must
// still run in sound windows and prefer the real mate.
struct HugeMaterialCase {
    const char* fen;
    const char* mate;
};

void PrintTo(const HugeMaterialCase& c, std::ostream* os) {
    *os << c.fen;
}

class HugeMaterial : public ::testing::TestWithParam<HugeMaterialCase> {};

TEST_P(HugeMaterial, SearchFindsTheMateWithoutABrokenWindow) {
    set_position(GetParam().fen);
    EXPECT_EQ(evaluate(), STATIC_SCORE_LIMIT);
    fatal_throws = true;
    try {
        run_think(3);
    } catch (const FatalExit& e) {
        testing::internal::GetCapturedStdout();
        ADD_FAILURE() << "fatal line " << e.line;
    }
    fatal_throws = false;
    EXPECT_EQ(san_of(root_list[root_best].move), GetParam().mate);
    EXPECT_EQ(chosen_score, SCORE_MATE);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, HugeMaterial,
    ::testing::Values(HugeMaterialCase{"7k/6p1/8/8/8/8/QQQQQQQP/RNBQKBNR w - - 0 1", "Qbxg7#"},
                      HugeMaterialCase{"7k/6p1/8/8/8/8/QQQQQQPP/RNBQKBNR w - - 0 1", "Qa8#"},
                      HugeMaterialCase{"kb6/pp6/8/8/8/2QQQQQQ/2QQQRBR/2BNNK2 w - - 0 1", "Qxb7#"},
                      HugeMaterialCase{"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
                                       "Qbxb2#"}));

// With the side to move the one short of material, the bound holds below
// too: the search sees its own mate coming.
TEST(Think, HugeMaterialAgainstTheSideToMoveStaysInRange) {
    set_position("8/6pk/8/8/8/8/QQQQQQQP/RNBQKBNR b - - 0 1");
    EXPECT_EQ(evaluate(), -STATIC_SCORE_LIMIT);
    run_think(2);
    EXPECT_EQ(chosen_score, -SCORE_MATE);
}

// ---- bench ------------------------------------------------------------------

// The bench at a small depth, twice in one process from the same clean
// state. A change of this figure is a change of the search.
// The root-move reporter numbers the moves of an iteration in search order,
// 1 to the number of legal moves: after a take-over the move that was best
// is searched again and keeps its number 1.
struct RootMoveRecord {
    int takeovers = 0;
    int iteration = 0;
    int first = -1;  // the entry searched first in the iteration
};
RootMoveRecord root_move_record;

TEST(Think, RootMovesAreNumberedWithinTheRootList) {
    const SearchReporter reporter = {
        .takeover = [](const SearchUpdate&) { root_move_record.takeovers++; },
        .root_move =
            [](const SearchUpdate& u) {
                RootMoveRecord& r = root_move_record;
                if (u.depth != r.iteration) r.first = u.entry;
                r.iteration = u.depth;
                EXPECT_GE(u.number, 1);
                EXPECT_LE(u.number, root_count) << u.depth;
                EXPECT_EQ(u.number == 1, u.entry == r.first) << u.depth << " " << u.entry;
            },
    };
    for (const char* fen : {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}) {
        set_position(fen);
        root_move_record.iteration = 0;
        gen_root_moves();
        testing::internal::CaptureStdout();
        think({.depth = 6}, reporter);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_GT(root_move_record.takeovers, 0) << "the positions show no take-over";
}

// The pseudo-legal move with this coordinate text in the current position.
MoveWord move_word(const std::string& coord) {
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    MoveWord found = MOVE_NONE;
    for (MoveWord* m = base; m < move_stack_top; m++) {
        if (coord_of(*m) == coord) found = *m;
    }
    move_stack_top = base;
    return found;
}

// The line a GUI is shown: cut before a move that leaves its king in check
// and with one that reaches a repetition or the fiftieth reversible move
// (the game's moves before the line counted); filled from the table only when
// asked; marked where it ends in mate. The board is as it was.
TEST(PlayedLine, CutFilledAndMarked) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<std::string> game;   // the game's moves before the line
        std::vector<std::string> line;   // the search's line
        std::vector<std::string> table;  // moves planted in the table behind it
        bool fill;
        std::string shown;
        bool mates;
    };
    const Case cases[] = {
        {"a reply into check",
         "4k3/8/8/8/8/3Q4/8/4K3 w - - 0 1",
         {},
         {"d3b5", "e8d7"},
         {},
         false,
         "d3b5",
         false},
        {"at a repeated position",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {},
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"},
         {},
         false,
         "g1f3 g8f6 f3g1 f6g8",
         false},
        {"at the third occurrence in the game",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"},
         {"f6g8", "b1c3", "b8c6"},
         {},
         false,
         "f6g8",
         false},
        {"not at a second occurrence in the game",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"g1f3", "g8f6", "f3g1"},
         {"f6g8", "b1c3", "b8c6"},
         {},
         false,
         "f6g8 b1c3 b8c6",
         false},
        {"filled from the table",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {},
         {"e2e4"},
         {"e7e5", "g1f3"},
         true,
         "e2e4 e7e5 g1f3",
         false},
        {"not filled unasked",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {},
         {"e2e4"},
         {"e7e5"},
         false,
         "e2e4",
         false},
        {"filled up to a repetition",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"g1f3", "g8f6", "f3g1"},
         {"f6g8"},
         {"g1f3", "g8f6", "f3g1", "f6g8"},
         true,
         "f6g8 g1f3 g8f6 f3g1",
         false},
        {"ending in mate",
         "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
         {},
         {"a1a8"},
         {},
         false,
         "a1a8",
         true},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        for (const std::string& coord : c.game) make_move(move_word(coord));
        const uint64_t key = history_top->key.word0;
        std::vector<MoveWord> line;
        for (const std::string& coord : c.line) {
            line.push_back(move_word(coord));
            ASSERT_NE(line.back(), MOVE_NONE) << c.name << " " << coord;
            make_move(line.back());
        }
        line.push_back(MOVE_NONE);
        for (const std::string& coord : c.table) {
            MoveWord* const base = move_stack_top;
            gen_all_moves(side_to_move);
            const MoveWord m = move_word(coord);
            const int index = int(std::find(base, move_stack_top, m) - base);
            move_stack_top = base;
            ASSERT_NE(m, MOVE_NONE) << c.name << " " << coord;
            test::plant_entry(1, TT_EXACT, 0, index);
            make_move(m);
        }
        for (size_t k = 0; k < c.line.size() + c.table.size(); k++) unmake_move();

        PlayedLine played;
        play_out_line(line[0], line.data() + 1, c.fill, played);
        std::string shown;
        for (int k = 0; k < played.length; k++) {
            shown += (k > 0 ? " " : "") + coord_of(played.moves[k]);
            make_move(played.moves[k]);
        }
        for (int k = 0; k < played.length; k++) unmake_move();
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(played.mates, c.mates) << c.name;
        EXPECT_EQ(history_top->key.word0, key) << c.name;
    }
}

// A hundred reversible plies in a row end the line, the game's moves before
// it counted: a GUI that plays the line out has a draw there.
TEST(PlayedLine, EndsAtTheHundredthReversiblePly) {
    set_position("4k3/8/8/3n4/8/3N4/8/4K3 w - - 0 1");
    // A walk of reversible moves, each into a position not seen before.
    std::vector<uint64_t> seen{history_top->key.word0};
    std::vector<MoveWord> walk;
    while (walk.size() < 102) {
        MoveWord* const base = move_stack_top;
        gen_all_moves(side_to_move);
        MoveWord next = MOVE_NONE;
        for (MoveWord* m = base; m < move_stack_top && next == MOVE_NONE; m++) {
            make_move(*m);
            const bool fresh =
                !mover_in_check() && history_top->reversible &&
                std::find(seen.begin(), seen.end(), history_top->key.word0) == seen.end();
            unmake_move();
            if (fresh) next = *m;
        }
        move_stack_top = base;
        ASSERT_NE(next, MOVE_NONE) << "after " << walk.size() << " plies";
        make_move(next);
        seen.push_back(history_top->key.word0);
        walk.push_back(next);
    }
    for (int k = 0; k < 4; k++) unmake_move();
    // 98 plies stand before the line, so its second move is the hundredth.
    const MoveWord line[] = {walk[98], walk[99], walk[100], walk[101], MOVE_NONE};
    PlayedLine played;
    play_out_line(line[0], line + 1, false, played);
    EXPECT_EQ(played.length, 2);
}

TEST(Bench, SignatureIsFixed) {
    constexpr int DEPTH = 4;
    ensure_started();
    int64_t runs[2] = {0, 0};
    double seconds = 0;
    for (int64_t& total : runs) {
        for (const char* fen : BENCH_POSITIONS) total += bench_position(fen, DEPTH, seconds);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], bench_count("depth-4"));
}

}  // namespace
