#include "position/piece_lists.h"

#include "base/log.h"
#include "position/board.h"

namespace tarvik {

void consistency_check(unsigned long line) {
    int code = 0;
    for (int i = 0; i < 64 && code == 0; i++) {
        Square s = SQUARE_OF_INDEX[i];
        if (board[s] != &EMPTY_SQUARE && board[s]->square != s) code = 1;
    }
    for (int side = WHITE; side <= BLACK && code == 0; side++) {
        int total = 0;
        for (int kind = PAWN; kind <= KING && code == 0; kind++) {
            int n = 0;
            for (PieceRecord* r = piece_lists[side][kind]; r->kind != -1; r++) {
                if (r->square == -1) continue;
                if (board[r->square] != r) {
                    code = 2;
                    break;
                }
                n++;
            }
            if (code == 0 && n != piece_count[side][kind]) code = 3;
            total += n;
        }
        if (code == 0 && total != piece_total[side]) code = 4;
    }
    if (code != 0) {
        log_printf("err=%d\n", code);
        fatal_check(line);
    }
}

void compact_piece_lists() {
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= QUEEN; kind++) {
            PieceRecord* list = piece_lists[side][kind];
            PieceRecord kept[LIST_SIZE - 1];
            int n = 0;
            // A list whose last record is in use has no end and more than 10 pieces.
            for (int i = 0; i < LIST_SIZE && list[i].kind != -1; i++) {
                if (i == LIST_SIZE - 1) fatal_check(1798);
                if (list[i].square != -1) kept[n++] = list[i];
            }
            for (int i = 0; i < n; i++) {
                list[i] = kept[i];
                board[list[i].square] = &list[i];
            }
            for (int i = n; i < LIST_SIZE; i++) {
                list[i].kind = -1;
                list[i].square = -1;
            }
        }
    }
    consistency_check(1824);
}

}  // namespace tarvik
