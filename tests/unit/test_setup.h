// Shared by the unit tests: the engine's tables once per process, and
// positions set up from FEN text as setboard gives it.
#pragma once

#include <string>

#include "driver/startup.h"
#include "notation/notation.h"
#include "position/board.h"
#include "position/fen.h"

namespace tarvik::test {

inline void start_once() {
    static const bool started = (start_up(false), true);
    (void)started;
}

inline void set_position(const std::string& fen) {
    start_once();
    load_fen((fen + " ").c_str());
}

// "e4" -> the Square of e4.
inline Square sq(const char* name) {
    return square_at(name[0] - 'a', name[1] - '0');
}

// The texts the notation writes into move_text, as strings.
inline std::string san_of(MoveWord m) {
    move_to_san(m);
    return move_text;
}

inline std::string coord_of(MoveWord m) {
    move_to_coord(m);
    return move_text;
}

}  // namespace tarvik::test
