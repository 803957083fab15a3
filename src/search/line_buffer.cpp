#include "search/line_buffer.h"

namespace tarvik {

MoveWord* pv_buffer;

}  // namespace tarvik
