// eval: the static evaluation for the side to move.
#include <cstdio>

#include "eval/evaluate.h"
#include "tool.h"

namespace {

void answer_eval() {
    std::printf("%d\n", tarvik::evaluate());
}

int cmd_eval(int argc, char** argv) {
    return tool::run_batch(argc, argv, 2, answer_eval);
}

tool::Register reg_eval("eval", cmd_eval, "[FEN]  (batch: one FEN per input line)");

}  // namespace
