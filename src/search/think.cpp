#include "search/think.h"

namespace tarvik {

MoveWord* pv_buffer;
int depth_limit = 32;
int chosen_score;

}  // namespace tarvik
