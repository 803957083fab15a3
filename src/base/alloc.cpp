#include "base/alloc.h"

namespace tarvik {

unsigned long alloc_fail_line = 0;

}  // namespace tarvik
