// Helpers shared by the unit tests: one start-up per process, positions set
// up from FEN, moves found by and written as text, fatal exits observed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "notation/notation.h"
#include "position/board.h"

namespace support {

// start_up(false) once per process; every test that needs the tables calls it.
void ensure_started();

// ensure_started, then load_fen.
void set_up(const char* fen);

// set_up with the trailing blank that setboard adds.
void set_position(const std::string& fen);

// "e4" -> the Square of e4.
inline tarvik::Square sq(const char* name) {
    return tarvik::square_at(name[0] - 'a', name[1] - '0');
}

// The texts the notation writes into move_text, as strings.
inline std::string san_of(tarvik::MoveWord m) {
    tarvik::move_to_san(m);
    return tarvik::move_text;
}

inline std::string coord_of(tarvik::MoveWord m) {
    tarvik::move_to_coord(m);
    return tarvik::move_text;
}

// The root-list move with this coordinate text (e2e4, e7e8Q, o-o), or MOVE_NONE.
tarvik::MoveWord root_move(const std::string& coord);

// Plays each move by its coordinate text; a move that is not legal fails the test.
void play(const std::vector<std::string>& coords);

// The coordinate texts of the root list, separated by blanks.
std::string root_coords();

// The coordinate texts of the pseudo-legal moves gen_all_moves pushes, in order;
// the move stack is left as it was.
std::string pseudo_legal_coords();

// Runs the built tarvik-tool (env TARVIK_TOOL) with `args`; returns its
// standard output and sets `status` to its exit status.
std::string run_tool(const std::string& args, int& status);

// The count named `name` ("bench", "depth-4") in bench/signature.txt, the one
// place the bench's node counts are written; -1 where the file has none.
int64_t bench_count(const std::string& name);

// Test fixture for everything that needs the engine's tables.
class EngineTest : public ::testing::Test {
   protected:
    void SetUp() override { ensure_started(); }
};

}  // namespace support

// The statement ends the program with status 1 and prints exactly `output`
// on standard output (sent to the death test's stderr in the child).
#define EXPECT_FATAL(statement, output)         \
    EXPECT_EXIT(                                \
        {                                       \
            std::fflush(stdout);                \
            dup2(STDERR_FILENO, STDOUT_FILENO); \
            statement;                          \
        },                                      \
        ::testing::ExitedWithCode(1), ::testing::Eq(std::string(output)))
