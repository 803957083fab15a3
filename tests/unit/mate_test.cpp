// The mate solver: its driver's output, its nodes and what it leaves alone.
#include "search/mate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "driver/xboard/thinking.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/check.h"
#include "position/make_move.h"
#include "search/bench.h"
#include "search/score.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "support.h"
#include "table_setup.h"

using namespace tarvik;
using support::san_of;
using tarvik::test::own_entry;
using tarvik::test::plant_entry;

namespace {

// The time of the solver's runs, as fresh_position set it.
SearchLimits solver_limits;

// A position from FEN with empty tables and the solver's root at it.
void fresh_position(const std::string& fen, int seconds = 1000000) {
    support::set_position(fen);
    clear_hash_tables();
    solver_limits = {.cpu_time = seconds * US_PER_SECOND};
    start_clock(solver_limits, QUIET_REPORTER);
    root_ply = ply;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the solver must leave as it found it: the position, the move stack
// and the root list's choice.
struct SolverState {
    PositionSnapshot position;
    const MoveWord* stack_top;
    int best;
    std::vector<int> scores;
};

SolverState solver_state() {
    SolverState s{take_snapshot(), move_stack_top, root_best, {}};
    for (int i = 0; i < root_count; i++) s.scores.push_back(root_list[i].score);
    return s;
}

void expect_unchanged(const SolverState& s) {
    EXPECT_EQ(snapshot_difference(s.position, take_snapshot()), "");
    EXPECT_EQ(move_stack_top, s.stack_top);
    EXPECT_EQ(root_best, s.best);
    for (int i = 0; i < root_count; i++) EXPECT_EQ(root_list[i].score, s.scores[i]) << i;
}

struct DriverRun {
    MateStatus result;
    std::vector<std::string> lines;
};

// The root list of the current position with its best entry moved to the
// last one and every score set, so that a changed entry shows.
DriverRun run_driver() {
    gen_root_moves();
    for (int i = 0; i < root_count; i++) root_list[i].score = 500 + i;
    root_best = root_count - 1;
    root_list[root_best].score = 500;
    const SolverState before = solver_state();
    testing::internal::CaptureStdout();
    const MateStatus result = mate_driver(solver_limits, XBOARD_REPORTER).status;
    DriverRun run{result, lines_of(testing::internal::GetCapturedStdout())};
    expect_unchanged(before);
    return run;
}

// The progress pair of depth d: the thinking-line fields with the best
// root entry (score 500 shows as 100) and its move alone, then the counters.
// Each line is read back and written again in its own format.
void expect_progress_pair(const DriverRun& run, size_t at, int d, const std::string& what) {
    ASSERT_LT(at + 1, run.lines.size()) << what;
    const std::string& head = run.lines[at];
    const std::string& counters = run.lines[at + 1];
    int seconds = -1, nodes = -1, gens = -1, counted = -1;
    double time = -1;
    std::sscanf(head.c_str(), "%*d %*d %d %d", &seconds, &nodes);
    std::sscanf(counters.c_str(), "depth=%*d time=%lf stats=%d/%d", &time, &gens, &counted);
    char expected_head[128], expected_counters[128];
    std::snprintf(expected_head, sizeof expected_head, "%d 100 %d %d  %s", d, seconds, nodes,
                  san_of(root_list[root_best].move).c_str());
    std::snprintf(expected_counters, sizeof expected_counters, "depth=%d time=%.2f stats=%d/%d", d,
                  time, gens, counted);
    EXPECT_EQ(head, expected_head) << what;
    EXPECT_EQ(counters, expected_counters) << what;
    EXPECT_GE(seconds, 0) << what;
    EXPECT_GE(counted, 0) << what;
}

// ---- the driver ------------------------------------------------------------

// A mate in n is found at depth 2n - 1 and scores 28000 - (2n - 1) at the
// root, after one progress pair for each shorter odd depth and with nothing
// after it. The mates in one to three have a single first move (checked with
// chess.js: no other one mates in n or fewer).
TEST(MateDriver, ReportsTheShortestMateAfterTheShallowerDepths) {
    struct Case {
        const char* fen;
        int n;
        const char* line;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, " Ra8# 27999.000"},
        // P. Morphy.
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 2, " Ra6 bxa6 b7# 27997.000"},
        {"r7/8/8/8/8/1p6/PP6/KBk5 b - - 0 1", 2, " Ra3 bxa3 b2# 27997.000"},
        {"r6k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", 2, " Qg8+ Rxg8 Nf7# 27997.000"},
        {"k7/8/8/2K5/8/8/8/1R6 w - - 0 1", 3, " Kb6 Kb8 Rc1 Ka8 Rc8# 27995.000"},
        // b6 stalemates at once: a horizon without moves is no mate.
        {"k7/2K5/8/1P6/8/8/8/3N4 w - - 0 1", 5, " Nc3 Ka7 b6+ Ka6 b7 Ka5 b8=Q Ka6 Qa8# 27991.000"},
    };
    for (const Case& c : cases) {
        fresh_position(c.fen);
        const DriverRun run = run_driver();
        EXPECT_EQ(run.result, MateStatus::FOUND) << c.fen;
        ASSERT_EQ(run.lines.size(), size_t(2 * (c.n - 1) + 1)) << c.fen;
        for (int k = 0; k < c.n - 1; k++) expect_progress_pair(run, 2 * k, 2 * k + 1, c.fen);
        EXPECT_EQ(run.lines.back(), c.line) << c.fen;
    }
}

// At depth 1 the root moves meet the horizon: only b7+ leaves a king in
// check there, whose moves are generated but not counted.
TEST(MateDriver, DepthOneCountsOnlyTheHorizonInCheck) {
    fresh_position("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1");
    const DriverRun run = run_driver();
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "1 100 0 0  Kd7");
    EXPECT_EQ(run.lines[1], "depth=1 time=0.00 stats=1/0");
}

// Time runs out in some depth of the opening position; the depths before it
// are reported in full, the unfinished one not at all.
TEST(MateDriver, TimeLimitEndsItWithoutALineForTheUnfinishedDepth) {
    fresh_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    const DriverRun run = run_driver();
    EXPECT_EQ(run.result, MateStatus::TIMED_OUT);
    ASSERT_GE(run.lines.size(), 2u);
    ASSERT_EQ(run.lines.size() % 2, 0u);
    const int depths = int(run.lines.size() / 2);
    EXPECT_LT(2 * depths - 1, MATE_DEPTH_LIMIT);
    for (int k = 0; k < depths; k++) expect_progress_pair(run, 2 * k, 2 * k + 1, "opening");
}

// Black has no check to give: every depth is done at once, up to the last.
TEST(MateDriver, WithoutAMateItGoesOnToDepth63) {
    fresh_position("k7/8/1K6/8/8/8/8/7R b - - 0 1");
    const DriverRun run = run_driver();
    EXPECT_EQ(run.result, MateStatus::NONE);
    ASSERT_EQ(run.lines.size(), 64u);
    expect_progress_pair(run, 62, 63, "bare king");
}

// ---- the nodes -------------------------------------------------------------

// Mated and stalemated nodes in the view of the side that moved into them:
// a mate at the horizon counts the moves since the solver's root.
TEST(MateSearch, MateAndStalemateScores) {
    struct Case {
        const char* what;
        const char* fen;
        int depth;
        int plies_from_root;
        int expected;
    };
    const Case cases[] = {
        {"mated at the horizon", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, 3, 27997},
        {"mated at the horizon, one ply out", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, 1, 27999},
        {"mated deeper", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 2, 3, SCORE_MATE},
        {"stalemated at the horizon", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 3, 0},
        {"stalemated deeper", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 3, 0},
        {"check with a way out at the horizon", "7k/8/6K1/8/8/8/8/Q7 b - - 0 1", 0, 3, 0},
        {"quiet horizon", "7k/8/6K1/8/8/8/8/6Q1 b - - 0 1", 0, 3, 0},
    };
    for (const Case& c : cases) {
        fresh_position(c.fen);
        root_ply = ply - c.plies_from_root;
        const MoveWord* top = move_stack_top;
        EXPECT_EQ(mate_search(-SCORE_INF, SCORE_INF, c.depth, pv_buffer), c.expected) << c.what;
        EXPECT_EQ(pv_buffer[0], MOVE_NONE) << c.what;
        EXPECT_EQ(move_stack_top, top) << c.what;
    }
}

// At depth 1 every legal move counts, but only the checks reach the horizon:
// the positions after the quiet moves get no entry.
TEST(MateSearch, DepthOneSearchesOnlyChecks) {
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    node_count = 0;
    gen_count = 0;
    EXPECT_EQ(mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer), -27999);
    EXPECT_EQ(san_of(pv_buffer[0]), "Ra8#");
    EXPECT_EQ(pv_buffer[1], MOVE_NONE);
    EXPECT_EQ(node_count, 17);
    EXPECT_EQ(gen_count, 2);  // this node and the mated horizon

    gen_root_moves();
    int checks = 0;
    for (int i = 0; i < root_count; i++) {
        make_move(root_list[i].move);
        const bool check = in_check();
        const TTEntry* e = own_entry();
        EXPECT_EQ(e != nullptr, check) << san_of(root_list[i].move);
        if (e) {
            EXPECT_EQ(e->control & TT_DEPTH, 0u);
            EXPECT_EQ(e->move_index, -1);  // no hash move at the horizon
        }
        checks += check;
        unmake_move();
    }
    EXPECT_EQ(checks, 1);
}

// A horizon entry keeps the move a matching entry named, or -1.
TEST(MateSearch, HorizonStoresTheProbesHashMove) {
    fresh_position("7k/8/6K1/8/8/8/8/6Q1 b - - 0 1");
    mate_search(25999, 26000, 0, pv_buffer);
    ASSERT_NE(own_entry(), nullptr);
    EXPECT_EQ(own_entry()->move_index, -1);
    EXPECT_EQ(own_entry()->score, 0);

    fresh_position("7k/8/6K1/8/8/8/8/6Q1 b - - 0 1");
    plant_entry(0, TT_UPPER, -100, 5);  // matches, settles nothing: the node's alpha is -26000
    mate_search(25999, 26000, 0, pv_buffer);
    ASSERT_NE(own_entry(), nullptr);
    EXPECT_EQ(own_entry()->move_index, 5);
    EXPECT_EQ(own_entry()->score, 0);
    EXPECT_EQ(own_entry()->control & (TT_DEPTH | TT_LOWER | TT_UPPER | TT_EXACT), TT_LOWER);
}

// Ra8# is the seventh move; as the hash move it is tried first and cuts the
// window (25999, 26000) at once, and still counts as the legal move it is.
TEST(MateSearch, CutOffByTheFirstMoveIsNoStalemate) {
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    plant_entry(0, TT_EXACT, 0, 6);
    node_count = 0;
    EXPECT_EQ(mate_search(-26000, -25999, 1, pv_buffer), -27999);
    EXPECT_EQ(node_count, 1);
    EXPECT_EQ(san_of(pv_buffer[0]), "Ra8#");
}

TEST(MateSearch, HashFaultOnlyForAMatchingEntrysIndex) {
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    plant_entry(0, TT_EXACT, 0, 200);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer), -27999);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hash fault!\n");

    // A matching horizon entry without a move, and no entry at all.
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    plant_entry(0, TT_EXACT, 0, -1);
    testing::internal::CaptureStdout();
    mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer);
    fresh_position("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The kings have walked round: the position stands on the history stack
// four plies down, and the mate in it no longer counts.
TEST(MateSearch, RepeatedPositionScoresZero) {
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    support::play({"g1h1", "g8h8", "h1g1", "h8g8"});
    EXPECT_EQ(mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer), 0);
    EXPECT_EQ(pv_buffer[0], MOVE_NONE);
}

TEST(MateSearch, FatalLinesAndGuards) {
    struct Case {
        int alpha, beta, depth;
        MoveWord* pv;
        unsigned long line;
    };
    fresh_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const Case cases[] = {
        {5, 5, 1, pv_buffer, 4294},
        {-SCORE_INF, SCORE_INF, -1, pv_buffer, 4295},
        {-SCORE_INF, SCORE_INF, 1, pv_buffer + PV_BUFFER_SIZE, 4258},
    };
    fatal_throws = true;
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        try {
            mate_search(c.alpha, c.beta, c.depth, c.pv);
            ADD_FAILURE() << "no fatal " << c.line;
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.line, c.line);
        }
    }
    move_stack_top = move_stack_end - MAX_POSITION_MOVES + 1;
    try {
        mate_search(-SCORE_INF, SCORE_INF, 1, pv_buffer);
        ADD_FAILURE() << "no fatal for the move stack";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.line, 4488u);
    }
    testing::internal::GetCapturedStdout();
    fatal_throws = false;
    move_stack_top = move_stack;
}

}  // namespace
