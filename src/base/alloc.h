// Start-up allocation of the engine's fixed tables.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "base/log.h"

namespace tarvik {

// Test hook: the allocation with this fatal line fails (0: none fails).
extern unsigned long alloc_fail_line;

// Allocates `count` zeroed elements; a failure ends the program with `line`.
template <class T>
T* alloc_table(std::size_t count, unsigned long line) {
    void* p = alloc_fail_line == line ? nullptr : std::calloc(count, sizeof(T));
    if (p == nullptr) fatal_check(line);
    return static_cast<T*>(p);
}

}  // namespace tarvik
