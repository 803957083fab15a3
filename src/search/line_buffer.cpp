#include "search/line_buffer.h"

namespace tarvik {

constinit thread_local MoveWord* pv_buffer;

}  // namespace tarvik
