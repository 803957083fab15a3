#include "search/trans_table.h"

namespace tarvik {

TTEntry* trans_table[2];

}  // namespace tarvik
