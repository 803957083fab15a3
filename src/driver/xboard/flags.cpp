#include "driver/xboard/flags.h"

namespace tarvik {

XboardFlags xboard;

}  // namespace tarvik
