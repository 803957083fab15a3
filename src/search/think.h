// Iterative deepening over the root list under the processor-time limit.
#pragma once

#include "position/board.h"

namespace tarvik {

constexpr int ASPIRATION_WINDOW = 150;
constexpr int PV_BUFFER_SIZE = 256;  // see search.h for how lines stay inside it

extern MoveWord* pv_buffer;
extern int depth_limit;
extern int chosen_score;

// Chooses the move at root_best; prints a thinking line per result.
void think();

}  // namespace tarvik
