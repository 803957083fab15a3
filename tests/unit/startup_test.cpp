// Start-up: every allocation that fails ends the program with its own line,
// after exactly the output that comes before it.
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/alloc.h"
#include "support.h"

namespace {

constexpr const char* BANNER =
    "\nTARVIK version 3.51 XV, a chess engine for xboard and WinBoard\n"
    "xboard/WinBoard protocol support of 09-04-09\n"
    "\n"
    "Copyright (c) 2026 the TARVIK developers\n"
    "Licensed under the MIT License.\n"
    "This program comes with ABSOLUTELY NO WARRANTY.\n"
    "You may use, copy, change and share it under the terms of that licence,\n"
    "whose full text is in the file LICENSE of the source distribution.\n"
    "\n";
constexpr const char* SIZE_LINE = "size of hash tables: 25165776 50331600\n";

// The allocation lines in the order in which start-up makes them.
constexpr unsigned long ALLOCATION_LINES[] = {4823, 4824, 4825, 4845, 4846, 4853, 4858, 4859, 4860,
                                              4863, 4873, 4874, 4875, 4876, 4885, 4892, 4893, 4902,
                                              4903, 4904, 4908, 4909, 4913, 4914, 4918, 4942, 4943};

TEST(StartUp, AFailedAllocationEndsTheProgramWithItsLine) {
    for (unsigned long line : ALLOCATION_LINES) {
        const std::string expected = std::string(BANNER) + (line > 4863 ? SIZE_LINE : "") +
                                     "??tarvik::" + std::to_string(line) + "\n";
        EXPECT_FATAL(
            {
                tarvik::alloc_fail_line = line;
                tarvik::start_up(true);
            },
            expected)
            << line;
    }
}

// The hash tables start on a 2 MB boundary (so that huge pages can back
// them), zeroed and writable to their last byte; sizes that are not a whole
// number of huge pages are served as well.
TEST(StartUp, HashTablesAreAlignedZeroedAndWritable) {
    constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
    for (std::size_t bytes : {std::size_t(24) << 20, HUGE_PAGE + 24, std::size_t(40)}) {
        auto* table = static_cast<unsigned char*>(tarvik::alloc_huge_pages(bytes, 1));
        EXPECT_EQ(std::uintptr_t(table) % HUGE_PAGE, 0u) << bytes;
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < bytes; i += 4096) nonzero += table[i] != 0;
        EXPECT_EQ(nonzero + table[bytes - 1], 0u) << bytes;
        table[0] = table[bytes - 1] = 0xff;  // faults if the ends are not mapped
    }
}

}  // namespace
