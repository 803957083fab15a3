// The engine's entry: start-up, then the game loop until the input ends.
#include <cstdio>
#include <cstring>

#include "driver/protocol.h"
#include "driver/startup.h"

namespace {

constexpr const char* USAGE_TEXT =
    "usage: tarvik [--help | --version]\n"
    "\n"
    "TARVIK is a chess engine for chess GUIs. Started without --help or --version\n"
    "it speaks the xboard/WinBoard protocol on standard input and output, or UCI\n"
    "when the first command it reads is \"uci\". It keeps the game in the file\n"
    "game.txt in its working directory and empties that file when it starts, so\n"
    "every running engine needs a working directory of its own. Where it may not\n"
    "write there, it keeps the game in $XDG_STATE_HOME/tarvik (or\n"
    "~/.local/state/tarvik) in a file of its own, and says so at start-up.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "See tarvik(6).\n";

}  // namespace

int main(int argc, char** argv) {
    // Only these two words are taken: they are answered before start-up, so
    // they never touch game.txt. GUIs pass other words (such as "xboard"),
    // which start the engine as usual.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("TARVIK version %s\n", tarvik::VERSION_TEXT);
        return 0;
    }
    tarvik::start_up(true);
    // The protocol returns only at the end of input; every further read would
    // fail at once, so the program ends there.
    tarvik::run_protocol();
    return 0;
}
