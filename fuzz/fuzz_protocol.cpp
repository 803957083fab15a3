// Target 2: the command interpreter and the game loop on arbitrary input
// lines: commands, moves, garbage, overlong lines, NUL bytes, setboard with
// broken positions. Searches are cut short by the harness's fast clock.
#include "fuzz/game.h"
#include "fuzz/harness.h"

using namespace tarvik::fuzz;

namespace {

// The engine's own lines for bad input: every FEN fault of setboard (a king
// that can be taken among them), a setboard word past its bound, more legal
// moves than the root list holds in a set-up position, and a kept journal
// that no longer fits a new setboard position.
constexpr unsigned long ALLOWED[] = {1903, 1904, 1924, 1925, 1946, 1949, 1964, 1981, 1986, 1999,
                                     2005, 2008, 2009, 2026, 2030, 786,  4487, 473,  0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    init_engine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    new_run(data, size);
    run_game_loop(ALLOWED);
    return 0;
}
