// The engine's entry: start-up, then the game loop until the input ends.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "driver/protocol.h"
#include "driver/startup.h"
#include "search/bench.h"

namespace {

constexpr const char* USAGE_TEXT =
    "usage: tarvik [--help | --version | bench]\n"
    "\n"
    "TARVIK is a chess engine for chess GUIs. Started without --help or --version\n"
    "it speaks the xboard/WinBoard protocol on standard input and output, or UCI\n"
    "when the first command it reads is \"uci\". It keeps the game in the file\n"
    "game.txt in its working directory and empties that file when it starts.\n"
    "Where it may not write there, or another engine uses that game.txt, it keeps\n"
    "the game in $XDG_STATE_HOME/tarvik (or ~/.local/state/tarvik) in a file of\n"
    "its own, and says so at start-up.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "  bench      search the built-in bench positions and end with the line\n"
    "             \"N nodes M nps\" (positions entered, and per processor second)\n"
    "\n"
    "See tarvik(6).\n";

}  // namespace

int main(int argc, char** argv) {
    // Only these words are taken: they are answered without the engine's
    // start-up, so they never touch game.txt. GUIs pass other words (such as "xboard"),
    // which start the engine as usual.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("TARVIK version %s\n", tarvik::VERSION_TEXT);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
        tarvik::start_up(false);
        double seconds = 0;
        const int64_t nodes = tarvik::run_bench(tarvik::BENCH_DEPTH, seconds);
        std::printf("%" PRId64 " nodes %.0f nps\n", nodes, tarvik::per_second(nodes, seconds));
        return 0;
    }
    tarvik::start_up(true);
    // The protocol returns only at the end of input; every further read would
    // fail at once, so the program ends there.
    tarvik::run_protocol();
    return 0;
}
