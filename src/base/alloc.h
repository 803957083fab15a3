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

// `bytes` of zeroed memory on a 2 MB boundary, with transparent huge pages
// asked for: the hash tables are probed at random, and a huge page saves a
// TLB miss on nearly every probe. Where the system refuses huge pages the
// memory stays in normal pages. A failure ends the program with `line`.
void* alloc_huge_pages(std::size_t bytes, unsigned long line);

// The same without the fatal end: nullptr when the memory cannot be had.
void* try_alloc_huge_pages(std::size_t bytes);

// Gives back what try_alloc_huge_pages or alloc_huge_pages gave for `bytes`.
void free_huge_pages(void* table, std::size_t bytes);

// The same as alloc_table for the large hash tables.
template <class T>
T* alloc_hash_table(std::size_t count, unsigned long line) {
    return static_cast<T*>(alloc_huge_pages(count * sizeof(T), line));
}

}  // namespace tarvik
