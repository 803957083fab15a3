// go: the limits it names, the search or the mate solver, and bestmove.
#pragma once

namespace tarvik {

// Answers the go command in tokens; ends the program when quit arrives
// during the search.
void go();

}  // namespace tarvik
