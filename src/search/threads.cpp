#include "search/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/alloc.h"
#include "eval/tables.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/board_copy.h"
#include "search/clock.h"
#include "search/line_buffer.h"
#include "search/think.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

// Helper k leaves iteration i to the others where (i + phase) / size is odd,
// with the size and phase of block (k - 1) % SKIP_BLOCKS: half the helpers
// search each depth, the others one or more deeper.
constexpr int SKIP_BLOCKS = 20;
constexpr int SKIP_SIZE[SKIP_BLOCKS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_BLOCKS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3,
                                         4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// A WebAssembly build without its thread support starts no thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool THREADS_START = false;
#else
constexpr bool THREADS_START = true;
#endif

// The fatal line that alloc_fail_line names to fail a helper's buffers.
constexpr unsigned long HELPER_BUFFERS_LINE = 4990;

// This thread's helper number; 0 in the main thread.
constinit thread_local int helper_number = 0;

// One helper: its thread and what the main thread hands it or reads back.
struct Helper {
    std::thread thread;
    int started = 0;  // 1 once it has its buffers, -1 when it could not get them
    BoardPlace place;
    RootMove* roots = nullptr;
    int* root_count = nullptr;
    int* root_best = nullptr;
    // Positions entered in the search under way: on a line of its own, as its
    // helper writes it while the main thread reads all of them.
    alignas(64) std::atomic<int64_t> visits{0};
};

// The helpers and their signals; helpers[k] is helper k, from 1.
struct Crew {
    std::mutex mutex;
    std::condition_variable wake;  // a search, or the end, for the helpers
    std::condition_variable done;  // a helper started, or all ended their search
    int64_t search_number = 0;
    int count = 0;                // helpers alive
    int joined = 0;               // helpers in the search under way: 1..joined
    int running = 0;              // of them, those still searching
    int end_from = MOST_THREADS;  // helpers numbered from here end
    std::atomic<bool> stop{false};
    Helper helpers[MOST_THREADS];
};

// Never destroyed: idle helpers still wait on it while the program exits.
Crew& crew = *new Crew;

void free_buffers() {
    std::free(quiet_buffer);
    std::free(move_stack);
    std::free(pv_buffer);
    std::free(history_stack);
    std::free(root_list);
    std::free(weak_pawn_flag);
}

// A helper's own move, line and history buffers, as start_up gives the main
// thread; false, with none kept, when the memory cannot be had.
bool take_buffers() {
    const bool refused = alloc_fail_line == HELPER_BUFFERS_LINE;
    quiet_buffer = static_cast<MoveWord*>(std::calloc(QUIET_BUFFER_SIZE, sizeof(MoveWord)));
    move_stack = static_cast<MoveWord*>(std::calloc(MOVE_STACK_SIZE, sizeof(MoveWord)));
    pv_buffer = static_cast<MoveWord*>(std::calloc(PV_BUFFER_SIZE, sizeof(MoveWord)));
    history_stack = static_cast<HistoryEntry*>(std::calloc(HISTORY_SIZE, sizeof(HistoryEntry)));
    root_list = static_cast<RootMove*>(std::calloc(ROOT_LIST_SIZE, sizeof(RootMove)));
    weak_pawn_flag = static_cast<int*>(std::calloc(BOARD_SIZE, sizeof(int)));
    if (refused || !quiet_buffer || !move_stack || !pv_buffer || !history_stack || !root_list ||
        !weak_pawn_flag) {
        free_buffers();
        return false;
    }
    quiet_top = quiet_buffer;
    move_stack_top = move_stack;
    move_stack_end = move_stack + MOVE_STACK_SIZE;
    history_stack[0].reversible = 0;
    history_base = history_top = history_stack + 1;
    history_end = history_stack + HISTORY_SIZE;
    return true;
}

// A helper's look at each clock step: it tells its count and learns whether
// to stop.
bool helper_look() {
    Helper& h = crew.helpers[helper_number];
    h.visits.store(visit_count - search_clock.visits_at_start, std::memory_order_relaxed);
    return crew.stop.load(std::memory_order_relaxed);
}

// The main thread's look: the helpers' counts, for the node limit and the
// reported nodes.
bool main_look() {
    int64_t others = 0;
    for (int k = 1; k <= crew.joined; k++) {
        others += crew.helpers[k].visits.load(std::memory_order_relaxed);
    }
    search_clock.others = others;
    return false;
}

// One search of a helper: its copy of the root, without limits, until the
// main thread stops it.
void helper_search(Helper& h) {
    search_clock.crew_look = helper_look;
    think({}, QUIET_REPORTER);
    h.visits.store(visit_count - search_clock.visits_at_start, std::memory_order_relaxed);
}

void helper_main(int k) {
    helper_number = k;
    Helper& h = crew.helpers[k];
    const bool ready = take_buffers();
    std::unique_lock lock(crew.mutex);
    h.started = ready ? 1 : -1;
    h.place = board_place();
    h.roots = root_list;
    h.root_count = &root_count;
    h.root_best = &root_best;
    crew.done.notify_all();
    if (!ready) return;
    int64_t seen = crew.search_number;
    while (true) {
        crew.wake.wait(lock, [&] { return crew.search_number != seen || k >= crew.end_from; });
        if (k >= crew.end_from) break;
        seen = crew.search_number;
        if (k > crew.joined) continue;
        lock.unlock();
        helper_search(h);
        lock.lock();
        if (--crew.running == 0) crew.done.notify_all();
    }
    lock.unlock();
    free_buffers();
}

// Helper k's root list: the first entry (think's first best) first, then
// the others from a place of its own on, so that the threads' scans of the
// root moves start apart and each finds in the table what the others did.
void copy_roots(RootMove* roots, int k, int threads) {
    roots[0] = root_list[0];
    const int others = root_count - 1;
    const int shift = others > 0 ? k * others / threads : 0;
    for (int i = 0; i < others; i++) roots[1 + i] = root_list[1 + (i + shift) % others];
}

}  // namespace

int set_search_threads(int threads) {
    const int wanted = std::clamp(threads, 1, MOST_THREADS) - 1;
    if (wanted < crew.count) {
        {
            std::lock_guard lock(crew.mutex);
            crew.end_from = wanted + 1;
        }
        crew.wake.notify_all();
        for (int k = wanted + 1; k <= crew.count; k++) crew.helpers[k].thread.join();
        std::lock_guard lock(crew.mutex);
        crew.count = wanted;
        crew.end_from = MOST_THREADS;
    }
    while (THREADS_START && crew.count < wanted) {
        const int k = crew.count + 1;
        Helper& h = crew.helpers[k];
        h.started = 0;
        try {
            h.thread = std::thread(helper_main, k);
        } catch (const std::system_error&) {
            break;
        }
        std::unique_lock lock(crew.mutex);
        crew.done.wait(lock, [&] { return h.started != 0; });
        if (h.started < 0) {
            lock.unlock();
            h.thread.join();
            break;
        }
        crew.count = k;
    }
    return crew.count + 1;
}

int search_threads() {
    return crew.count + 1;
}

HelperRun::HelperRun(int threads) : helpers(std::clamp(threads - 1, 0, crew.count)) {
    if (helpers == 0) return;
    tt_spare_deeper = true;
    tt_search++;
    const BoardPlace own = board_place();
    {
        std::lock_guard lock(crew.mutex);
        for (int k = 1; k <= helpers; k++) {
            Helper& h = crew.helpers[k];
            copy_board(own, h.place);
            copy_roots(h.roots, k, helpers + 1);
            *h.root_count = root_count;
            *h.root_best = root_best;
            h.visits.store(0, std::memory_order_relaxed);
        }
        crew.stop.store(false, std::memory_order_relaxed);
        crew.joined = crew.running = helpers;
        crew.search_number++;
    }
    crew.wake.notify_all();
    search_clock.crew_look = main_look;
}

HelperRun::~HelperRun() {
    if (helpers == 0) return;
    crew.stop.store(true, std::memory_order_relaxed);
    std::unique_lock lock(crew.mutex);
    crew.done.wait(lock, [] { return crew.running == 0; });
    main_look();  // the helpers' final counts
    search_clock.crew_look = nullptr;
    tt_spare_deeper = false;
}

bool skip_iteration(int iteration) {
    if (helper_number == 0) return false;
    const int block = (helper_number - 1) % SKIP_BLOCKS;
    return (iteration + SKIP_PHASE[block]) / SKIP_SIZE[block] % 2 != 0;
}

}  // namespace tarvik
