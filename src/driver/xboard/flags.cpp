#include "driver/xboard/flags.h"

namespace tarvik {

char fen_buffer[FEN_BUFFER_SIZE] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
XboardFlags xboard;

}  // namespace tarvik
