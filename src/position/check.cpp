/*
 * Recomputes the parts of the position that moves update step by step and reports the first
 * disagreement as text, an empty string meaning none. position_fault runs the checks in a fixed
 * order, because the later ones index and walk structures that the earlier ones have already
 * checked. The snapshot pair serves another test: copy the state before a move is made, copy it
 * again after it is taken back, and name what differs. The code reads the global position and
 * assigns to none of it.
 */
#include "position/check.h"

#include <cstdarg>
#include <cstdio>

#include "position/bitboards.h"
#include "position/keys.h"

namespace tarvik {

namespace {

// Declared apart from the definition because GCC takes a trailing attribute on a declaration but
// not on a definition. It has the compiler check the arguments against the format.
std::string fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fault(const char* format, ...) {
    // vsnprintf cuts a longer message to 159 characters and still ends it with a NUL.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The list a board pointer points into, or false for anything else.
bool locate(const PieceRecord* r, int& side, int& kind, int& slot) {
    const PieceRecord* first = &piece_lists[0][0][0];
    const long offset = r - first;
    if (offset < 0 || offset >= 2 * 6 * LIST_SIZE) return false;
    // The three dimensions are unpacked from one flat index. Offset 7 * LIST_SIZE + 2 gives side
    // 1, kind 7 % 6 = 1 and slot 2.
    side = int(offset / (6 * LIST_SIZE));
    kind = int(offset / LIST_SIZE % 6);
    slot = int(offset % LIST_SIZE);
    return true;
}

// Goes from squares to records. A record that claims a square the board does not give it is left
// to list_fault, which goes the other way.
std::string board_fault() {
    for (int s = 0; s < BOARD_SIZE; s++) {
        const PieceRecord* r = board[s];
        if (!on_board(s)) {
            if (r != &OFF_BOARD) return fault("border square %d is not OFF_BOARD", s);
            continue;
        }
        if (r == &EMPTY_SQUARE) continue;
        int side, kind, slot;
        if (!locate(r, side, kind, slot)) return fault("board[%d] points at no piece record", s);
        // This also catches one record shared by two squares, since its square can match just one
        // of them.
        if (r->square != s)
            return fault("board[%d] points at a record standing on %d", s, r->square);
        if (r->kind != kind)
            return fault("board[%d] holds a record of kind %d in the list of kind %d", s, r->kind,
                         kind);
    }
    return "";
}

// The occupancy sets against the board, square by square.
std::string bitboard_fault() {
    uint64_t expected[2][6] = {};
    for (int i = 0; i < 64; i++) {
        const PieceRecord* r = board[SQUARE_OF_INDEX[i]];
        int side, kind, slot;
        // Side and kind come from the record's place in the lists, not from its own fields. Bit i
        // follows SQUARE_OF_INDEX, which the FEN reader fills from a8 on, so a black rook on a8
        // sets bit 0 of expected[1][3].
        if (locate(r, side, kind, slot)) expected[side][kind] |= uint64_t(1) << i;
    }
    for (int side = WHITE; side <= BLACK; side++) {
        uint64_t all = 0;
        for (int kind = PAWN; kind <= KING; kind++) {
            if (piece_bits[side][kind] != expected[side][kind])
                return fault("piece_bits[%d][%d] is %016llx, the board gives %016llx", side, kind,
                             (unsigned long long)piece_bits[side][kind],
                             (unsigned long long)expected[side][kind]);
            all |= expected[side][kind];
        }
        if (side_bits[side] != all)
            return fault("side_bits[%d] is %016llx, the board gives %016llx", side,
                         (unsigned long long)side_bits[side], (unsigned long long)all);
    }
    return "";
}

// A list is a run of records with their kind set, closed by a first record of kind -1. Captured
// pieces stay in the run with square -1, so the pieces on the board must be counted, not read off
// the length.
std::string list_fault() {
    for (int side = WHITE; side <= BLACK; side++) {
        int total = 0;
        for (int kind = PAWN; kind <= KING; kind++) {
            const PieceRecord* list = piece_lists[side][kind];
            int end = -1, on_list = 0;
            for (int i = 0; i < LIST_SIZE; i++) {
                const PieceRecord& r = list[i];
                // Set-up writes these fields into unused records too, and place_promoted relies on
                // them when it takes a slot, so they are compared past the end as well.
                if (r.color != side || r.value != PIECE_VALUE[kind] ||
                    r.keys != piece_keys[side * 6 + kind] || r.slider != IS_SLIDER[kind] ||
                    r.directions != DIRECTIONS[side][kind] || r.count != &piece_count[side][kind])
                    return fault("record %d of list %d/%d has wrong fixed fields", i, side, kind);
                // The end record goes through the next test itself and so must have square -1.
                // Kinds 3, 3, -1, 3 set end to 2 and fail at record 3.
                if (end == -1 && r.kind == -1) end = i;
                if (end != -1) {
                    if (r.kind != -1 || r.square != -1)
                        return fault("record %d of list %d/%d lies past the end but is in use", i,
                                     side, kind);
                    continue;
                }
                if (r.kind != kind)
                    return fault("record %d of list %d/%d has kind %d", i, side, kind, r.kind);
                // A captured piece: it keeps its kind but counts neither here nor in piece_count.
                if (r.square == -1) continue;
                if (!on_board(r.square) || board[r.square] != &r)
                    return fault("record %d of list %d/%d stands on %d, the board disagrees", i,
                                 side, kind, r.square);
                // Set-up gives moved 0 to a pawn on its home square and move_piece sets it to 1,
                // so an unmoved pawn anywhere else is a fault. Ranks count from 0, hence 1 and 6.
                if (kind == PAWN && r.moved == 0 && rank_of[r.square] != (side == WHITE ? 1 : 6))
                    return fault("unmoved pawn %d of side %d off its second rank", i, side);
                on_list++;
            }
            // Loops that stop at kind -1, as in history_fault, would otherwise run on into the
            // next list.
            if (end == -1) return fault("list %d/%d has no end record", side, kind);
            if (on_list != piece_count[side][kind])
                return fault("list %d/%d holds %d pieces, piece_count says %d", side, kind, on_list,
                             piece_count[side][kind]);
            total += on_list;
        }
        if (total != piece_total[side])
            return fault("side %d has %d pieces, piece_total says %d", side, total,
                         piece_total[side]);
        // A count of 1 does not tell which record is the king, so the one king_of returns must be
        // on the board too.
        if (piece_count[side][KING] != 1 || king_of(side)->square == -1)
            return fault("side %d has no king in the first record of its list", side);
    }
    return "";
}

std::string history_fault() {
    // Tested first because the entry is read below. history_end itself is already outside, as in
    // make_move.
    if (history_top < history_base || history_top >= history_end)
        return fault("history_top lies outside the history stack");
    PositionKey ps = {0, 0};
    int material[2] = {0, 0};
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            for (const PieceRecord* r = piece_lists[side][kind]; r->kind != -1; r++) {
                if (r->square == -1) continue;
                ps.word0 ^= r->keys[r->square].word0;
                ps.word1 ^= r->keys[r->square].word1;
                // Kings enter the key but not the material, as in set-up.
                if (kind != KING) material[side] += r->value;
            }
        }
    }
    // Compared before the key, because hash_adjust indexes castle_sets with castle_rights and a
    // stale value would look like a key fault.
    if (castle_rights != castle_rights_on_board())
        return fault("castle_rights %d, the home squares give %d", castle_rights,
                     castle_rights_on_board());
    PositionKey key = ps;
    // ps_key covers the pieces alone, while key adds en passant and castling. The side to move has
    // no term of its own: it decides which pawns beside ep_square count.
    hash_adjust(side_to_move, key);
    const HistoryEntry* h = history_top;
    if (h->ps_key.word0 != ps.word0 || h->ps_key.word1 != ps.word1)
        return fault("ps_key differs from the one recomputed from the pieces");
    if (h->key.word0 != key.word0 || h->key.word1 != key.word1)
        return fault("key differs from the one recomputed from the pieces");
    for (int side = WHITE; side <= BLACK; side++) {
        if (h->material[side] != material[side])
            return fault("material of side %d is %d, the pieces give %d", side, h->material[side],
                         material[side]);
    }
    return "";
}

}  // namespace

// The en passant test must come before history_fault, whose hash_adjust reads the squares on both
// sides of ep_square.
std::string position_fault() {
    if ((side_to_move != WHITE && side_to_move != BLACK) || other_side != 1 - side_to_move)
        return fault("side_to_move %d with other_side %d", side_to_move, other_side);
    std::string f = board_fault();
    if (f.empty()) f = list_fault();
    if (f.empty()) f = bitboard_fault();
    if (!f.empty()) return f;
    if (ep_square != -1) {
        // ep_square is where the pawn landed, not the square it passed. After e2-e4 it is e4 with
        // Black to move, so the pawn belongs to other_side.
        if (!on_board(ep_square) || board[ep_square]->color != other_side ||
            board[ep_square]->kind != PAWN)
            return fault("ep_square %d does not hold a pawn of the side that moved", ep_square);
    }
    return history_fault();
}

PositionSnapshot take_snapshot() {
    PositionSnapshot s{};
    // Copies pointers, which tell which record stands on a square; what the records contain is
    // copied below.
    for (int i = 0; i < BOARD_SIZE; i++) s.board[i] = board[i];
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            s.piece_count[side][kind] = piece_count[side][kind];
            s.piece_bits[side][kind] = piece_bits[side][kind];
            for (int i = 0; i < LIST_SIZE; i++) {
                const PieceRecord& r = piece_lists[side][kind][i];
                // Just the four fields that making a move can change; list_fault covers the fixed
                // ones.
                s.records[side][kind][i] = {r.kind, r.square, r.moved, r.has_captured};
            }
        }
        s.piece_total[side] = piece_total[side];
        s.side_bits[side] = side_bits[side];
    }
    s.side_to_move = side_to_move;
    s.other_side = other_side;
    s.ep_square = ep_square;
    s.ply = ply;
    s.castle_rights = castle_rights;
    s.history_top = history_top;
    // The entry is copied by value, since the pointer alone would compare equal even if its
    // contents had changed.
    const HistoryEntry* h = history_top;
    s.captured = h->captured;
    s.promoted_pawn = h->promoted_pawn;
    s.old_moved = h->old_moved;
    s.old_has_captured = h->old_has_captured;
    s.ps_key[0] = h->ps_key.word0;
    s.ps_key[1] = h->ps_key.word1;
    s.key[0] = h->key.word0;
    s.key[1] = h->key.word1;
    s.material[0] = h->material[0];
    s.material[1] = h->material[1];
    s.reversible = h->reversible;
    return s;
}

// The order of the tests decides which field is named when several differ: the board first, then
// records and counters, then the scalars.
std::string snapshot_difference(const PositionSnapshot& before, const PositionSnapshot& after) {
    if (before == after) return "";
    for (int i = 0; i < BOARD_SIZE; i++) {
        if (before.board[i] != after.board[i]) return fault("board[%d]", i);
    }
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            for (int i = 0; i < LIST_SIZE; i++) {
                if (!(before.records[side][kind][i] == after.records[side][kind][i]))
                    return fault("record %d of list %d/%d (kind, square, moved, has_captured)", i,
                                 side, kind);
            }
            if (before.piece_count[side][kind] != after.piece_count[side][kind])
                return fault("piece_count[%d][%d]", side, kind);
            if (before.piece_bits[side][kind] != after.piece_bits[side][kind])
                return fault("piece_bits[%d][%d]", side, kind);
        }
        if (before.piece_total[side] != after.piece_total[side])
            return fault("piece_total[%d]", side);
        if (before.side_bits[side] != after.side_bits[side]) return fault("side_bits[%d]", side);
    }
    if (before.side_to_move != after.side_to_move || before.other_side != after.other_side)
        return "side_to_move or other_side";
    if (before.ep_square != after.ep_square)
        return fault("ep_square %d, was %d", after.ep_square, before.ep_square);
    if (before.ply != after.ply) return fault("ply %d, was %d", after.ply, before.ply);
    if (before.castle_rights != after.castle_rights)
        return fault("castle_rights %d, was %d", after.castle_rights, before.castle_rights);
    if (before.history_top != after.history_top) return "history_top";
    // Everything else has compared equal by now, so the difference lies between captured and
    // reversible.
    return "a field of the current history entry";
}

}  // namespace tarvik
