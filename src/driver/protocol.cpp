#include "driver/protocol.h"

#include "driver/input.h"
#include "driver/uci/uci.h"
#include "driver/words.h"
#include "driver/xboard/game_loop.h"
#include "position/board.h"

namespace tarvik {

void run_protocol() {
    char line[INPUT_LINE_SIZE];
    char word[WORD_SIZE];
    bool cut;
    // Blank lines choose nothing.
    do {
        if (!read_line(XBOARD_LINES, line, cut)) return;
    } while (first_word(line, word) == nullptr);
    // UCI reads its lines whole: a longer first line goes on in its reader.
    if (is(word, "uci")) return uci_loop(line, !cut);
    game_loop(BLACK, line);
}

}  // namespace tarvik
