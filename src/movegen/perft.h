// Leaf counts of the legal move tree, with the engine's own generator.
#pragma once

#include <cstdint>

namespace tarvik {

// Number of legal move sequences of `depth` plies from the current position.
uint64_t perft(int depth);

}  // namespace tarvik
