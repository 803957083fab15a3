// The current position written back as FEN text, as it is or transformed,
// for tests that compare a position with its variants.
#pragma once

#include <string>

#include "position/board.h"

namespace tarvik::test {

// How to write the current position: as it is, with the side to move
// swapped (en passant dropped), or as its colour-mirrored twin.
enum class FenView { AS_IS, SIDE_SWAPPED, MIRRORED };

// FEN text of the current position (with the trailing blank load_fen expects).
// Castling rights are read from the `moved` flags of the home squares.
inline std::string position_fen(FenView view = FenView::AS_IS) {
    static const char LETTERS[2][7] = {"PNBRQK", "pnbrqk"};
    const bool mirrored = view == FenView::MIRRORED;
    std::string fen;
    for (int row = 8; row >= 1; row--) {
        const int rank = mirrored ? 9 - row : row;
        int gap = 0;
        for (int file = 0; file < 8; file++) {
            const PieceRecord* r = board[square_at(file, rank)];
            if (r == &EMPTY_SQUARE) {
                gap++;
                continue;
            }
            if (gap) fen += char('0' + gap);
            gap = 0;
            fen += LETTERS[mirrored ? 1 - r->color : r->color][r->kind];
        }
        if (gap) fen += char('0' + gap);
        if (row > 1) fen += '/';
    }
    const int side = view == FenView::AS_IS ? side_to_move : other_side;
    fen += side == WHITE ? " w " : " b ";

    auto can_castle = [](Square king, Square rook) {
        return board[king]->moved == 0 && board[rook]->moved == 0;
    };
    const bool rights[4] = {can_castle(SQ_E1, SQ_H1), can_castle(SQ_E1, SQ_A1),
                            can_castle(SQ_E8, SQ_H8), can_castle(SQ_E8, SQ_A8)};
    // Mirroring hands White's rights to Black and Black's to White.
    std::string castling;
    for (int i = 0; i < 4; i++) {
        if (rights[mirrored ? (i + 2) % 4 : i]) castling += "KQkq"[i];
    }
    fen += castling.empty() ? "-" : castling;

    if (ep_square != -1 && view != FenView::SIDE_SWAPPED) {
        const Square passed = ep_square - DIRECTIONS[other_side][PAWN][0];
        const int file = file_of[passed];
        const int rank = rank_of[passed] + 1;
        fen += ' ';
        fen += char('a' + file);
        fen += char('0' + (mirrored ? 9 - rank : rank));
    } else {
        fen += " -";
    }
    fen += " 0 1 ";
    return fen;
}

}  // namespace tarvik::test
