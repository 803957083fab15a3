// fen, perft, divide.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "notation/notation.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "tool.h"

using namespace tarvik;

namespace {

// The color picks the row and the kind picks the column, so the letters must follow the numbering
// of both fields. An empty square has no letter here, which is why cmd_fen tests for EMPTY_SQUARE
// before calling.
char fen_letter(const PieceRecord* r) {
    static const char LETTERS[2][7] = {"PNBRQK", "pnbrqk"};
    return LETTERS[r->color][r->kind];
}

int cmd_fen(int argc, char** argv) {
    if (argc < 3) return tool::usage_error("fen");
    load_fen(tool::fen_from_args(argc, argv, 2).c_str());
    // load_fen leaves its result in globals, so this entry and the board below are read only after
    // it.
    const HistoryEntry* h = history_top;
    std::printf("key %016" PRIx64 " %016" PRIx64 "\n", h->key.word0, h->key.word1);
    std::printf("pskey %016" PRIx64 " %016" PRIx64 "\n", h->ps_key.word0, h->ps_key.word1);
    std::printf("material %d %d\n", h->material[WHITE], h->material[BLACK]);
    std::printf("ep %d\n", ep_square);
    std::string rights;
    // A right is derived from the moved counters on the king and rook home squares, and both must
    // be zero. If E1, H1, E8 and A8 read zero and the other two corners do not, the line is
    // "castle Kq".
    if (board[SQ_E1]->moved == 0 && board[SQ_H1]->moved == 0) rights += 'K';
    if (board[SQ_E1]->moved == 0 && board[SQ_A1]->moved == 0) rights += 'Q';
    if (board[SQ_E8]->moved == 0 && board[SQ_H8]->moved == 0) rights += 'k';
    if (board[SQ_E8]->moved == 0 && board[SQ_A8]->moved == 0) rights += 'q';
    std::printf("castle %s\n", rights.empty() ? "-" : rights.c_str());
    for (int i = 0; i < 64; i++) {
        const PieceRecord* r = board[SQUARE_OF_INDEX[i]];
        std::putchar(r == &EMPTY_SQUARE ? '.' : fen_letter(r));
        // Breaks the line after indexes 7, 15 and so on up to 63, giving eight rows of eight.
        if (i % 8 == 7) std::putchar('\n');
    }
    return 0;
}

// Accepts 0 to 20 and leaves depth untouched on failure. For "5x" strtol stops at the x, so the
// word is refused.
bool parse_depth(const char* text, int& depth) {
    char* end;
    long d = std::strtol(text, &end, 10);
    if (*end != '\0' || d < 0 || d > 20) return false;
    depth = int(d);
    return true;
}

int cmd_perft(int argc, char** argv) {
    int depth;
    if (argc < 3 || !parse_depth(argv[2], depth)) return tool::usage_error("perft");
    load_fen(tool::fen_from_args(argc, argv, 3).c_str());
    // The clock starts after the position is loaded, so setup is not counted.
    auto start = std::chrono::steady_clock::now();
    uint64_t leaves = perft(depth);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The test avoids a division by zero; 5000000 leaves in 2 seconds print as 2.50 Mnps.
    std::printf("time %.3f s, %.2f Mnps\n", seconds,
                seconds > 0 ? double(leaves) / seconds / 1e6 : 0.0);
    std::printf("%" PRIu64 "\n", leaves);
    return 0;
}

int cmd_divide(int argc, char** argv) {
    int depth;
    // Depth 0 is refused because the root move uses one ply and perft gets depth - 1.
    if (argc < 3 || !parse_depth(argv[2], depth) || depth < 1) return tool::usage_error("divide");
    load_fen(tool::fen_from_args(argc, argv, 3).c_str());
    gen_root_moves();
    uint64_t total = 0;
    for (int i = 0; i < root_count; i++) {
        MoveWord m = root_list[i].move;
        make_move(m);
        uint64_t n = perft(depth - 1);
        // The move must be taken back before the next one is made, since the root list was
        // generated for the loaded position.
        unmake_move();
        total += n;
        // The text is left in the shared move_text, so it is printed before the next conversion.
        move_to_coord(m);
        std::printf("%s %" PRIu64 "\n", move_text, n);
    }
    std::printf("total %" PRIu64 "\n", total);
    return 0;
}

tool::Register reg_fen("fen", cmd_fen, "FEN");
tool::Register reg_perft("perft", cmd_perft, "DEPTH [FEN]");
tool::Register reg_divide("divide", cmd_divide, "DEPTH [FEN]");

}  // namespace
