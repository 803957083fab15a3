#include "driver/protocol.h"

#include <cstring>

#include "driver/input.h"
#include "driver/uci/uci.h"
#include "driver/words.h"
#include "driver/xboard/game_loop.h"
#include "position/board.h"

namespace tarvik {

namespace {

// Some programs start what they write with UTF-8's byte-order mark.
void skip_byte_order_mark(char* line) {
    constexpr char MARK[] = "\xEF\xBB\xBF";
    constexpr std::size_t MARK_LENGTH = sizeof MARK - 1;
    if (std::strncmp(line, MARK, MARK_LENGTH) == 0) {
        std::memmove(line, line + MARK_LENGTH, std::strlen(line + MARK_LENGTH) + 1);
    }
}

}  // namespace

void run_protocol() {
    char line[INPUT_LINE_SIZE];
    char word[WORD_SIZE];
    bool cut;
    // Blank lines choose nothing.
    bool first = true;
    do {
        if (!read_line(XBOARD_LINES, line, cut)) return;
        if (first) skip_byte_order_mark(line);
        first = false;
    } while (first_word(line, word) == nullptr);
    // UCI reads its lines whole: a longer first line goes on in its reader.
    if (is(word, "uci")) return uci_loop(line, !cut);
    game_loop(BLACK, line);
}

}  // namespace tarvik
