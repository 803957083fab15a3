#include "driver/protocol.h"

#include <cstring>

#include "driver/input.h"
#include "driver/uci/uci.h"
#include "driver/words.h"
#include "driver/xboard/game_loop.h"
#include "position/board.h"

namespace tarvik {

void run_protocol() {
    char line[INPUT_LINE_SIZE];
    char word[WORD_SIZE];
    // Blank lines choose nothing.
    do {
        if (!read_input_line(line)) return;
    } while (first_word(line, word) == nullptr);
    if (is(word, "uci")) {
        // UCI reads its lines whole: a longer first line goes on in its reader.
        const bool whole = std::strchr(line, '\n') != nullptr;
        line[std::strcspn(line, "\n")] = '\0';
        return uci_loop(line, whole);
    }
    game_loop(BLACK, line);
}

}  // namespace tarvik
