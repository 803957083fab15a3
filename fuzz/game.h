// The game driver under the fuzzer: one input is one run of the engine after
// its start-up, with the input's bytes as standard input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvik::fuzz {

// The driver's state as start-up leaves it, the journal emptied, the start
// position on the board, and standard input a pipe that holds `size` bytes
// of `data` and then ends.
void new_run(const uint8_t* data, size_t size);

// Runs the engine's protocol until the end of input, quit, or a fatal check. A fatal
// line outside `allowed` (ended by 0), an unexpected exception, or a broken
// position after a normal end is a finding.
void run_game_loop(const unsigned long* allowed);

}  // namespace tarvik::fuzz
