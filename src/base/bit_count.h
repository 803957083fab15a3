// The bit-counting code of builds without the POPCNT instruction.
#pragma once

// A build for the plain amd64 baseline counts set bits with a library call.
// The functions that count most carry this mark: GCC builds each twice, with
// and without POPCNT, and the loader picks the one the processor runs. It
// belongs on a function that the counting helpers are inlined into, never on
// a small helper itself, where every count would become a call.
#if defined(__x86_64__) && !defined(__POPCNT__) && defined(__GNUC__) && !defined(__clang__)
#define TARVIK_COUNTS_BITS [[gnu::target_clones("popcnt", "default")]]
#else
#define TARVIK_COUNTS_BITS
#endif
