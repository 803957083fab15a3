// What the fuzz targets share: the engine's tables once per process, a
// private working directory for the journal, and the report of a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik::fuzz {

// Start-up without output, fatal checks thrown as FatalExit, standard output
// to /dev/null (the engine is talkative) and unbuffered streams as in the
// engine, a fresh temporary working directory.
void init_engine(int* argc, char*** argv);

// A finding: prints `what` (and `detail`) to standard error and aborts, so
// that libFuzzer stores the input.
[[noreturn]] void finding(const char* what, const std::string& detail = "");

// The position checker after a step: board, lists, counters, keys, material.
void check_position(const char* step);

// Closes the journal streams that a fatal check left open.
void close_journal_streams();

// A NUL-terminated heap copy of the input, exactly size + 1 bytes, so that
// AddressSanitizer sees any read past the terminator.
struct Text {
    Text(const uint8_t* data, size_t size);
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    char* bytes;
    size_t size;
};

}  // namespace tarvik::fuzz
