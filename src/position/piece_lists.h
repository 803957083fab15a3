// Upkeep of the piece lists: captured pieces keep their records until the
// lists are compacted, and the board, the lists and the counters are checked
// against each other after set-up and after compaction.
#pragma once

namespace tarvik {

// Drops the records of captured pieces from the lists (the king lists stay).
void compact_piece_lists();

// Board against lists against counters; prints "err=N" and fails with `line`.
void consistency_check(unsigned long line);

}  // namespace tarvik
