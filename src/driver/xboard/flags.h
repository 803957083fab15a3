// The xboard driver's state, which its commands set and its passes read:
// the position every pass starts from and the flags.
#pragma once

#include "driver/fen_text.h"
#include "position/board.h"

namespace tarvik {

extern char fen_buffer[FEN_BUFFER_SIZE];  // the position every pass starts from

struct XboardFlags {
    int engine_side = BLACK;  // WHITE or BLACK
    int force_mode = 0;       // 1: the engine does not move
    int analyze_mode = 1;     // 1 until go: decides how a finished game is announced
    int analyzing = 0;        // 1: an analyze command is in force (quit and exit then leave it)
    // After "rejected san": the engine's moves and lines go out as e2e4,
    // e1g1, e7e8q (the journal keeps SAN).
    bool coordinate_moves = false;
    // Set by analyze: the analysis runs again even if the position is the same.
    bool analysis_changed = false;
};

extern XboardFlags xboard;

}  // namespace tarvik
