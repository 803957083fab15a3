#include "eval/evaluate.h"

namespace tarvik {

EvalHashEntry* eval_hash[2];

}  // namespace tarvik
