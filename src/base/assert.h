// Developers' checks of invariants on the hot paths: on in the sanitizer
// build (TARVIK_CHECKS), compiled out in every other build. A failed check
// names its condition, file and line on standard error and aborts. What the
// engine answers to bad input is fatal_check's, never an assertion's.
#pragma once

namespace tarvik {

[[noreturn]] void assert_failed(const char* condition, const char* file, int line);

}  // namespace tarvik

#if defined(TARVIK_CHECKS) && TARVIK_CHECKS
#define TARVIK_ASSERT(condition) \
    ((condition) ? void(0) : ::tarvik::assert_failed(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so that a check cannot rot unseen.
#define TARVIK_ASSERT(condition) ((void)sizeof(bool(condition)))
#endif
