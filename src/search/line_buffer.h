// The buffer that every search line is written into, shared by the full-width
// search, the capture search, the mate solver and think.
#pragma once

#include "base/log.h"
#include "position/board.h"

namespace tarvik {

// A node writes its best move, then its best line, and lends the rest to its
// child, so a line of k plies below a node needs about k * k / 2 slots. 65536
// slots hold lines of 360 plies from the root; iteration 32 reaches at most 32
// plies out of check, as many check evasions (cross-checks rarely add more)
// and one capture per man.
constexpr int PV_BUFFER_SIZE = 65536;

extern constinit thread_local MoveWord* pv_buffer;

// A node's line buffer must leave room for its first slot; everything a node
// writes beyond it lies below what its children have already written.
inline void check_pv_room(const MoveWord* pv) {
    if (pv >= pv_buffer + PV_BUFFER_SIZE) fatal_check(4258);
}

}  // namespace tarvik
