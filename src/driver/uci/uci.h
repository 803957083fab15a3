// The UCI front end: the same engine, spoken to in the other common protocol.
#pragma once

namespace tarvik {

// Answers `first_line` (the "uci" that chose this protocol) and then every
// further input line in UCI; returns at the end of input.
void uci_loop(const char* first_line);

}  // namespace tarvik
