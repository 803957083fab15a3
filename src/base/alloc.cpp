#include "base/alloc.h"

#include <sys/mman.h>

#include <cstdint>

namespace tarvik {

unsigned long alloc_fail_line = 0;

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

std::size_t whole_huge_pages(std::size_t bytes) {
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}
}  // namespace

void* alloc_huge_pages(std::size_t bytes, unsigned long line) {
    void* table = alloc_fail_line == line ? nullptr : try_alloc_huge_pages(bytes);
    if (table == nullptr) fatal_check(line);
    return table;
}

void* try_alloc_huge_pages(std::size_t bytes) {
    const std::size_t size = whole_huge_pages(bytes);
    // Map one huge page more than needed and give back the ends, so that
    // what is kept starts on a 2 MB boundary.
    void* mapped =
        mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const std::uintptr_t start = std::uintptr_t(mapped);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (aligned > start) munmap(mapped, aligned - start);
    const std::size_t tail = start + size + HUGE_PAGE - (aligned + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* table = reinterpret_cast<void*>(aligned);
    // A refusal (no THP support, or disabled) leaves normal pages: no error.
    madvise(table, size, MADV_HUGEPAGE);
    // Touch every page now: the kernel zeroes a page at its first write, and
    // without this the first seconds of searching pay for it, on the clock.
    for (std::size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(table)[at] = 0;
    return table;
}

void free_huge_pages(void* table, std::size_t bytes) {
    if (table != nullptr) munmap(table, whole_huge_pages(bytes));
}

}  // namespace tarvik
