// Target 3: the journal replay on an arbitrary game.txt. The bytes become the
// journal; one run of the game loop with no input replays it, claims or
// announces what the position calls for, and lets the engine move when it is
// its turn.
#include <cstdio>

#include "base/log.h"
#include "fuzz/game.h"
#include "fuzz/harness.h"

using namespace tarvik::fuzz;

namespace {

// A word that fits no legal move, and a game longer than the history stack.
constexpr unsigned long ALLOWED[] = {473, 2390, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    init_engine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    new_run(nullptr, 0);
    std::FILE* f = std::fopen("game.txt", "w");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        finding("cannot write game.txt");
    run_game_loop(ALLOWED);
    return 0;
}
