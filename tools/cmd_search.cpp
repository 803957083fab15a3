// search, bench, bench-positions.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "driver/xboard/thinking.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "search/bench.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "tool.h"

using namespace tarvik;

namespace {

double processor_seconds(std::clock_t start) {
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

int cmd_search(int argc, char** argv) {
    int depth = 32;
    int seconds = 1000000;
    int first = 2;
    while (first < argc) {
        if (std::strcmp(argv[first], "--depth") == 0 && first + 1 < argc) {
            if (!tool::parse_int(argv[first + 1], 1, tool::MAX_TOOL_DEPTH, depth))
                return tool::usage_error("search");
        } else if (std::strcmp(argv[first], "--time") == 0 && first + 1 < argc) {
            if (!tool::parse_int(argv[first + 1], 0, 1000000, seconds))
                return tool::usage_error("search");
        } else if (std::strncmp(argv[first], "--", 2) == 0) {
            return tool::usage_error("search");
        } else {
            break;
        }
        first += 2;
    }
    load_fen(tool::fen_from_args(argc, argv, first).c_str());
    gen_root_moves();
    visit_count = 0;
    const std::clock_t start = std::clock();
    if (root_count > 0) {
        think({.depth = depth, .cpu_time = seconds * US_PER_SECOND}, XBOARD_REPORTER);
    }
    const double used = processor_seconds(start);
    std::printf("searched %" PRId64 " nodes %.3f s %.0f nps\n", visit_count, used,
                per_second(visit_count, used));
    if (root_count == 0) {
        // Nothing to choose: mated or stalemated.
        std::printf("best none %d\n", in_check() ? -SCORE_MATE : 0);
        return 0;
    }
    move_to_san(root_list[root_best].move);
    std::printf("best %s %d\n", move_text, chosen_score);
    return 0;
}

int cmd_bench(int argc, char** argv) {
    int depth = BENCH_DEPTH;
    if (argc > 3 || (argc == 3 && !tool::parse_int(argv[2], 1, tool::MAX_TOOL_DEPTH, depth)))
        return tool::usage_error("bench");
    double used = 0;
    const int64_t total = run_bench(depth, used, [](int position, int64_t nodes) {
        std::printf("position %d: %" PRId64 " nodes\n", position, nodes);
    });
    std::printf("bench: %" PRId64 " nodes %.3f s %.0f nps\n", total, used, per_second(total, used));
    return 0;
}

// The bench's positions as FEN lines, for the programs that run them
// elsewhere (the browser's speed page).
int cmd_bench_positions(int argc, char**) {
    if (argc != 2) return tool::usage_error("bench-positions");
    for (const char* fen : BENCH_POSITIONS) std::printf("%s\n", fen);
    return 0;
}

tool::Register search_command("search", cmd_search, "[--depth N] [--time S] [FEN]");
tool::Register bench_command("bench", cmd_bench, "[DEPTH]");
tool::Register bench_positions_command("bench-positions", cmd_bench_positions, "");

}  // namespace
