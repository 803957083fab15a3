// The search threads: a helper's copy of the position, the pool's start and
// its failure, a search of several threads within its node limit, and the
// shared tables' check against entries whose words come from two stores.
#include "search/threads.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/alloc.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "position/board_copy.h"
#include "position/make_move.h"
#include "search/bench.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "support.h"

using namespace tarvik;

namespace {

// A game with a capture, castling, a promotion with capture and reversible
// moves at its end, so that the history holds captured and promoted men.
constexpr const char* GAME_FEN = "r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq - 0 1";
const std::vector<std::string> GAME = {"o-o",  "b2a1Q", "f1a1", "o-o",  "b7b8Q",
                                       "a8b8", "g1h1",  "g8h8", "h1g1", "h8g8"};

// What a thread sees of its position.
struct Seen {
    uint64_t perft3;
    PositionKey key;
    int repetitions;
    PositionKey set_up_key;  // after every move is taken back
};

Seen look_and_take_back() {
    Seen s{perft(3), history_top->key, count_repetitions(3), {}};
    while (history_top > history_base) unmake_move();
    s.set_up_key = history_top->key;
    return s;
}

bool same(const PositionKey& a, const PositionKey& b) {
    return a.word0 == b.word0 && a.word1 == b.word1;
}

class ThreadsTest : public support::EngineTest {
   protected:
    void TearDown() override {
        alloc_fail_line = 0;
        set_search_threads(1);
    }
};

TEST_F(ThreadsTest, CopiedPositionPlaysAndTakesBackAsTheOriginal) {
    support::set_position(GAME_FEN);
    support::play(GAME);
    const BoardPlace own = board_place();
    Seen copied{};
    std::thread other([&] {
        std::vector<HistoryEntry> history(HISTORY_SIZE);
        std::vector<MoveWord> moves(MOVE_STACK_SIZE), quiet(QUIET_BUFFER_SIZE);
        history_stack = history.data();
        move_stack = moves.data();
        move_stack_end = move_stack + MOVE_STACK_SIZE;
        quiet_buffer = quiet_top = quiet.data();
        copy_board(own, board_place());
        copied = look_and_take_back();
    });
    other.join();
    const Seen original = look_and_take_back();
    EXPECT_EQ(copied.perft3, original.perft3);
    EXPECT_TRUE(same(copied.key, original.key));
    EXPECT_EQ(copied.repetitions, original.repetitions);
    EXPECT_EQ(original.repetitions, 1);
    EXPECT_TRUE(same(copied.set_up_key, original.set_up_key));
}

TEST_F(ThreadsTest, HelpersThatCannotStartLeaveTheThreadsThereAre) {
    EXPECT_EQ(set_search_threads(3), 3);
    alloc_fail_line = 4990;
    EXPECT_EQ(set_search_threads(6), 3);
    EXPECT_EQ(search_threads(), 3);
    alloc_fail_line = 0;
    EXPECT_EQ(set_search_threads(6), 6);
    EXPECT_EQ(set_search_threads(2), 2);
    EXPECT_EQ(set_search_threads(MOST_THREADS + 1), MOST_THREADS);
    EXPECT_EQ(set_search_threads(0), 1);
}

// One thread searches node for node as it does without helpers around, and
// several stay within the node limit of all threads together.
TEST_F(ThreadsTest, OneThreadIsUnchangedAndSeveralKeepTheNodeLimit) {
    double seconds = 0;
    const char* fen = BENCH_POSITIONS[9];
    const int64_t alone = bench_position(fen, 6, seconds);
    set_search_threads(4);
    EXPECT_EQ(bench_position(fen, 6, seconds), alone);

    constexpr int64_t LIMIT = 200000;
    for (int threads : {2, 4}) {
        clear_hash_tables();
        support::set_position(fen);
        gen_root_moves();
        think({.nodes = LIMIT, .threads = threads}, QUIET_REPORTER);
        const int64_t total = clock_update(0).total_nodes;
        EXPECT_GE(total, LIMIT) << threads;
        // Without a limit of all threads together they would pass it many times.
        EXPECT_LE(total, LIMIT + LIMIT / 4) << threads;
        EXPECT_GE(root_best, 0);
        EXPECT_LT(root_best, root_count);
    }
}

// An entry read while another thread writes it may hold words of two stores:
// any word of another store makes it no match.
TEST_F(ThreadsTest, EntryOfTwoStoresDoesNotMatch) {
    support::set_position(GAME_FEN);
    const PositionKey key = history_top->key;
    const uint64_t control = 5 | (key.word0 & TT_KEY_BITS) | TT_EXACT;
    TTEntry first, second;
    tt_write(&first, key, control, 3, 120, 0x1234);
    tt_write(&second, key, control | TT_LOWER, 7, -40, 0x4321);
    TTEntry seen;
    ASSERT_TRUE(tt_read(&first, key, seen));
    EXPECT_EQ(seen.move_index, 3);
    EXPECT_EQ(seen.score, 120);
    const struct {
        const char* word;
        void (*mix)(TTEntry&, const TTEntry&);
    } cases[] = {
        {"move_index", [](TTEntry& e, const TTEntry& o) { e.move_index = o.move_index; }},
        {"score", [](TTEntry& e, const TTEntry& o) { e.score = o.score; }},
        {"control", [](TTEntry& e, const TTEntry& o) { e.control = o.control; }},
        {"hint", [](TTEntry& e, const TTEntry& o) { e.hint = o.hint; }},
        {"check", [](TTEntry& e, const TTEntry& o) { e.check = o.check; }},
    };
    for (const auto& c : cases) {
        TTEntry torn = first;
        c.mix(torn, second);
        EXPECT_FALSE(tt_read(&torn, key, seen)) << c.word;
    }

    EvalHashEntry a{}, b{};
    eval_hash_store(a, key, 77);
    eval_hash_store(b, key, -13);
    EXPECT_TRUE(eval_hash_matches(eval_hash_load(a), key));
    EXPECT_FALSE(eval_hash_matches({a.key_word1, b.check}, key));
    EXPECT_FALSE(eval_hash_matches({b.key_word1, a.check}, key));
}

// With helpers, a store spares a deeper entry of another position from the
// same search; one thread, an older search or the same position replace.
TEST_F(ThreadsTest, StoreSparesDeeperEntryOfThisSearchOnlyWithHelpers) {
    support::set_position(GAME_FEN);
    PositionKey other = history_top->key;
    other.word0 ^= 1ULL << 63;  // the same slot, another position
    const struct {
        bool spare;
        uint32_t stored_in;  // the old entry's search
        int old_depth;
        bool same_position;
        bool kept;
    } cases[] = {
        {false, 7, 9, false, false}, {true, 7, 9, false, true},  {true, 6, 9, false, false},
        {true, 7, 4, false, false},  {true, 7, 5, false, false}, {true, 7, 9, true, false},
    };
    tt_search = 7;
    for (const auto& c : cases) {
        const PositionKey& old = c.same_position ? history_top->key : other;
        TTEntry* e = tt_slot();
        tt_write(e, old, uint64_t(c.old_depth) | (old.word0 & TT_KEY_BITS) | TT_EXACT, 2, 50, 0);
        e->search = c.stored_in;
        tt_spare_deeper = c.spare;
        tt_store(5, 10, 0, 20, 1, MOVE_NONE);
        tt_spare_deeper = false;
        TTEntry seen;
        const bool kept =
            c.same_position ? tt_read(e, old, seen) && seen.score == 50 : tt_read(e, other, seen);
        EXPECT_EQ(kept, c.kept) << c.spare << ' ' << c.stored_in << ' ' << c.old_depth << ' '
                                << c.same_position;
        EXPECT_EQ(tt_read(e, history_top->key, seen), !c.kept);
    }
}

}  // namespace
