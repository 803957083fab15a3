// go: the limits it names, the search or the mate solver, and bestmove.
#pragma once

namespace tarvik {

// Answers the go command in tokens; ends the program when quit arrives
// during the search.
void go();

// ponderhit, read during a search: a go ponder becomes the go it names,
// its limits counted from now. True when that go now waits for nothing
// more (it is not infinite); false too outside pondering, where ponderhit
// means nothing.
bool take_ponderhit();

}  // namespace tarvik
