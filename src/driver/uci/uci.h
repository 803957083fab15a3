// The UCI front end: the same engine, spoken to in the other common protocol.
#pragma once

namespace tarvik {

// Answers `first_line` (the "uci" that chose this protocol; when not
// `whole`, the start of a line whose rest is still to be read) and then
// every further input line in UCI; returns at the end of input.
void uci_loop(const char* first_line, bool whole);

}  // namespace tarvik
