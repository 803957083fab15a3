// The choice of protocol, made once from the first command.
#pragma once

namespace tarvik {

// Reads input up to the first line with a word and hands that line and the
// rest of the input to the protocol it names: UCI for "uci", xboard for
// anything else. Returns at the end of input.
void run_protocol();

}  // namespace tarvik
