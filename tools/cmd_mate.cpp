// mate: the mate solver on one position.
#include <cstdio>
#include <cstring>

#include "driver/xboard/thinking.h"
#include "movegen/movegen.h"
#include "position/fen.h"
#include "search/mate.h"
#include "search/trans_table.h"
#include "tool.h"

using namespace tarvik;

namespace {

int cmd_mate(int argc, char** argv) {
    int seconds = 60;
    int first = 2;
    if (first < argc && std::strcmp(argv[first], "--time") == 0) {
        if (first + 1 >= argc || !tool::parse_int(argv[first + 1], 0, 1000000, seconds))
            return tool::usage_error("mate");
        first += 2;
    }
    if (first < argc && std::strncmp(argv[first], "--", 2) == 0) return tool::usage_error("mate");
    load_fen(tool::fen_from_args(argc, argv, first).c_str());
    gen_root_moves();
    // Without a legal move there is nothing to solve.
    const bool found = root_count > 0 &&
                       mate_driver({.cpu_time = seconds * US_PER_SECOND}, XBOARD_REPORTER).status ==
                           MateStatus::FOUND;
    std::printf(found ? "mate\n" : "no mate\n");
    return 0;
}

tool::Register mate_command("mate", cmd_mate, "[--time S] [FEN]");

}  // namespace
