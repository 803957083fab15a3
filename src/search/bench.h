// The bench: a fixed-depth search of a built-in set of positions. Its total
// count of positions entered is the search's signature.
#pragma once

#include <cstdint>

namespace tarvik {

constexpr int BENCH_DEPTH = 6;
constexpr int BENCH_POSITION_COUNT = 49;
extern const char* const BENCH_POSITIONS[BENCH_POSITION_COUNT];  // FEN texts

// Marks every entry of the transposition, evaluation and pawn tables empty, as
// start-up does.
void clear_hash_tables();

// Searches `fen` with think to `depth` from empty hash tables, without
// thinking lines; returns the positions entered by both searches and adds
// the processor seconds of the search itself to `seconds`.
int64_t bench_position(const char* fen, int depth, double& seconds);

// Every bench position to `depth`: the total of positions entered, with the
// search's processor seconds added to `seconds`. `each`, when given, hears
// every position's number (from 1) and count.
int64_t run_bench(int depth, double& seconds, void (*each)(int, int64_t) = nullptr);

// Positions a second, 0 for no time.
double per_second(int64_t nodes, double seconds);

}  // namespace tarvik
