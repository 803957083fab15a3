// make_move and unmake_move: every kind of move restores every field, the
// fields each kind writes, and the fatal lines.
#include "position/make_move.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/board.h"
#include "position/check.h"
#include "position/fen.h"
#include "position/keys.h"
#include "position/piece_lists.h"
#include "support.h"

using namespace tarvik;

namespace {

class MakeMoveTest : public support::EngineTest {};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Makes and unmakes every pseudo-legal move and the null move at every node
// of the legal tree to `depth`, checking the position after each step.
void walk(int depth, std::set<MoveWord>& kinds_seen) {
    const PositionSnapshot before = take_snapshot();
    MoveWord* const base = move_stack_top;
    gen_all_moves(side_to_move);
    MoveWord* const end = move_stack_top;
    for (MoveWord* m = base; m <= end; m++) {
        const MoveWord move = m < end ? *m : MOVE_NULL;
        kinds_seen.insert(move_flags(move) | (side_to_move == BLACK ? MOVE_NONE : 0));
        make_move(move);
        ASSERT_EQ(position_fault(), "") << "after making " << std::hex << move;
        if (depth > 1 && move != MOVE_NULL && !mover_in_check()) walk(depth - 1, kinds_seen);
        unmake_move();
        ASSERT_EQ(snapshot_difference(before, take_snapshot()), "")
            << "after taking back " << std::hex << move;
        ASSERT_EQ(position_fault(), "");
    }
    move_stack_top = base;
}

TEST_F(MakeMoveTest, MakeThenUnmakeRestoresEveryFieldForEveryKindOfMove) {
    const char* positions[] = {
        START,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        // Promotions with and without captures, en passant and castling for both sides.
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    };
    std::set<MoveWord> seen;
    for (const char* fen : positions) {
        support::set_up(fen);
        walk(2, seen);
        if (HasFatalFailure()) return;
    }
    for (MoveWord side : {MoveWord(0), MOVE_NONE}) {
        for (MoveWord kind : {MOVE_NULL, MOVE_QUIET, MOVE_DOUBLE_STEP, MOVE_CAPTURE,
                              MOVE_EN_PASSANT, MOVE_CASTLE_SHORT, MOVE_CASTLE_LONG})
            EXPECT_TRUE(seen.count(kind | side)) << std::hex << kind << " " << side;
        for (MoveWord piece : {PROMO_QUEEN, PROMO_ROOK, PROMO_BISHOP, PROMO_KNIGHT}) {
            EXPECT_TRUE(seen.count(MOVE_PROMOTION | piece | side)) << std::hex << piece;
            EXPECT_TRUE(seen.count(MOVE_PROMO_CAPTURE | piece | side)) << std::hex << piece;
        }
    }
}

TEST_F(MakeMoveTest, NullMovePassesAndClearsTheEnPassantSquare) {
    support::set_up("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    const PositionSnapshot before = take_snapshot();
    const PositionKey key = history_top->key;
    make_move(MOVE_NULL);
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(other_side, WHITE);
    EXPECT_EQ(history_top->reversible, 0);
    EXPECT_EQ(history_base->saved_ep_square, 66);
    EXPECT_EQ(history_base->move_made, MOVE_NULL);
    // The key loses its en-passant component and nothing else.
    EXPECT_EQ(history_top->key.word0, key.word0 ^ ep_keys[square_at(3, 5)].word0);
    EXPECT_EQ(history_top->key.word1, key.word1 ^ ep_keys[square_at(3, 5)].word1);
    for (int s = 0; s < BOARD_SIZE; s++) EXPECT_EQ(board[s], before.board[s]);
    unmake_move();
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
}

TEST_F(MakeMoveTest, DoubleStepSetsTheEnPassantSquareUntilTheNextMove) {
    support::set_up(START);
    support::play({"e2e4"});
    EXPECT_EQ(ep_square, square_at(4, 4));
    for (const char* next : {"g8f6", "NUL"}) {
        const MoveWord m = std::string(next) == "NUL" ? MOVE_NULL : support::root_move(next);
        make_move(m);
        EXPECT_EQ(ep_square, -1) << next;
        unmake_move();
        EXPECT_EQ(ep_square, square_at(4, 4)) << next;
    }
    EXPECT_EQ(history_top->reversible, 0);
}

TEST_F(MakeMoveTest, EnPassantTakesThePawnBehindTheDestination) {
    support::set_up("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    PieceRecord* pawn = board[square_at(3, 5)];
    PieceRecord* victim = board[square_at(4, 5)];
    support::play({"d5e6"});
    EXPECT_EQ(board[square_at(4, 5)], &EMPTY_SQUARE);
    EXPECT_EQ(board[square_at(4, 6)], pawn);
    EXPECT_EQ(victim->square, -1);
    EXPECT_EQ(history_top->captured, victim);
    EXPECT_EQ(pawn->has_captured, 0);
    EXPECT_EQ(piece_total[BLACK], 1);
    EXPECT_EQ(piece_count[BLACK][PAWN], 0);
    EXPECT_EQ(history_top->material[BLACK], 0);
    EXPECT_EQ(history_top->reversible, 0);
}

TEST_F(MakeMoveTest, OnlyAPlainCaptureSetsHasCaptured) {
    support::set_up("r3k3/1P6/8/8/8/8/8/R3K3 w - - 0 1");
    PieceRecord* rook = board[SQ_A1];
    support::play({"a1a8"});
    EXPECT_EQ(rook->has_captured, 1);
    EXPECT_EQ(history_top->old_has_captured, 0);
    EXPECT_EQ(piece_total[BLACK], 1);
    unmake_move();
    EXPECT_EQ(rook->has_captured, 0);
    // A capture with promotion brings in a new piece that has captured
    // nothing, whatever its slot held.
    PieceRecord& slot = piece_lists[WHITE][QUEEN][0];
    slot.has_captured = 1;
    slot.moved = 0;
    support::play({"b7a8Q"});
    EXPECT_EQ(board[SQ_A8], &slot);
    EXPECT_EQ(slot.has_captured, 0);
    EXPECT_EQ(slot.moved, 1);
}

TEST_F(MakeMoveTest, PromotionTakesTheFirstFreeRecordAndGivesItBack) {
    // White's queen (record 0) is taken first; it stays in its list.
    support::set_up("3qk3/1P6/8/8/8/8/8/3QK3 b - - 0 1");
    support::play({"d8d1"});
    PieceRecord* queens = piece_lists[WHITE][QUEEN];
    ASSERT_EQ(queens[0].square, -1);
    const int material = history_top->material[WHITE];
    const int total = piece_total[WHITE];
    support::play({"e1d1", "e8f7"});
    support::play({"b7b8Q"});
    EXPECT_EQ(board[square_at(1, 8)], &queens[1]);
    EXPECT_EQ(queens[0].square, -1);
    EXPECT_EQ(piece_count[WHITE][QUEEN], 1);
    EXPECT_EQ(piece_count[WHITE][PAWN], 0);
    EXPECT_EQ(piece_total[WHITE], total);
    EXPECT_EQ(history_top->material[WHITE], material + PIECE_VALUE[QUEEN] - PIECE_VALUE[PAWN]);
    EXPECT_EQ(history_top->promoted_pawn, &piece_lists[WHITE][PAWN][0]);
    unmake_move();
    EXPECT_EQ(queens[1].kind, -1);
    EXPECT_EQ(queens[1].square, -1);
    EXPECT_EQ(board[square_at(1, 7)], &piece_lists[WHITE][PAWN][0]);
    EXPECT_EQ(position_fault(), "");
}

// Compaction copies the h1 rook into the first slot and leaves its flags in
// the second, now free; the rook promoted into that slot on h8 is new: moved,
// no capture, no castling term in the key. Unmake gives the slot back as it was.
TEST_F(MakeMoveTest, APromotedPieceStartsMovedAndWithoutACapture) {
    support::set_up("r3k3/7P/8/8/8/8/1b6/R3K2R b KQq - 0 1");
    support::play({"b2a1"});
    compact_piece_lists();
    PieceRecord* slot = &piece_lists[WHITE][ROOK][1];
    ASSERT_EQ(slot->kind, -1);
    ASSERT_EQ(slot->moved, 0);
    slot->has_captured = 1;  // as a record that had captured would leave it
    support::play({"h7h8R"});
    ASSERT_EQ(board[SQ_H8], slot);
    EXPECT_EQ(slot->moved, 1);
    EXPECT_EQ(slot->has_captured, 0);
    EXPECT_EQ(position_fault(), "");
    const PositionKey reached = history_top->key;

    unmake_move();
    EXPECT_EQ(slot->kind, -1);
    EXPECT_EQ(slot->moved, 0);
    EXPECT_EQ(slot->has_captured, 1);

    load_fen("r3k2R/8/8/8/8/8/8/b3K2R b Kq - 0 2 ");
    EXPECT_EQ(reached.word0, history_top->key.word0);
    EXPECT_EQ(reached.word1, history_top->key.word1);
}

TEST_F(MakeMoveTest, PromotionWithoutAPieceFlagGivesAKnight) {
    support::set_up("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    make_move(make_move_word(square_at(1, 7), square_at(1, 8), MOVE_PROMOTION));
    EXPECT_EQ(board[square_at(1, 8)]->kind, KNIGHT);
    EXPECT_EQ(position_fault(), "");
}

// Which moves are reversible: quiet moves of pieces other than pawns, only.
struct ReversibleCase {
    const char* fen;
    const char* move;
    int reversible;
};

void PrintTo(const ReversibleCase& c, std::ostream* os) {
    *os << c.move << " in " << c.fen;
}

class Reversible : public MakeMoveTest, public ::testing::WithParamInterface<ReversibleCase> {};

TEST_P(Reversible, MarksOnlyQuietNonPawnMoves) {
    support::set_up(GetParam().fen);
    const std::string move = GetParam().move;
    make_move(move == "NUL" ? MOVE_NULL : support::root_move(move));
    EXPECT_EQ(history_top->reversible, GetParam().reversible);
}

constexpr const char* MIXED = "r3k2r/1P4P1/8/3pP3/8/8/6p1/R3K1NR w KQkq d6 0 1";

INSTANTIATE_TEST_SUITE_P(
    Kinds, Reversible,
    ::testing::Values(ReversibleCase{START, "g1f3", 1}, ReversibleCase{START, "e2e3", 0},
                      ReversibleCase{START, "e2e4", 0}, ReversibleCase{START, "NUL", 0},
                      ReversibleCase{MIXED, "e1d2", 1}, ReversibleCase{MIXED, "a1b1", 1},
                      ReversibleCase{MIXED, "o-o-o", 0}, ReversibleCase{MIXED, "e5d6", 0},
                      ReversibleCase{MIXED, "a1a8", 0}, ReversibleCase{MIXED, "b7b8Q", 0},
                      ReversibleCase{MIXED, "g7h8N", 0}, ReversibleCase{MIXED, "g1e2", 1},
                      ReversibleCase{"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1c2", 1},
                      ReversibleCase{"4k3/8/8/8/8/8/8/1Q2K3 w - - 0 1", "b1b8", 1}));

TEST_F(MakeMoveTest, CastlingSavesTheRooksFlagsAndRestoresBothPiecesFromThem) {
    support::set_up("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    PieceRecord* king = board[SQ_E1];
    PieceRecord* rook = board[SQ_H1];
    rook->has_captured = 1;
    support::play({"o-o"});
    EXPECT_EQ(board[SQ_G1], king);
    EXPECT_EQ(board[SQ_F1], rook);
    EXPECT_EQ(board[SQ_E1], &EMPTY_SQUARE);
    EXPECT_EQ(board[SQ_H1], &EMPTY_SQUARE);
    EXPECT_EQ(king->moved, 1);
    EXPECT_EQ(rook->moved, 1);
    EXPECT_EQ(history_top->old_moved, 0);
    EXPECT_EQ(history_top->old_has_captured, 1);
    EXPECT_EQ(position_fault(), "");
    unmake_move();
    EXPECT_EQ(king->square, SQ_E1);
    EXPECT_EQ(rook->square, SQ_H1);
    EXPECT_EQ(king->moved, 0);
    EXPECT_EQ(king->has_captured, 1);
    EXPECT_EQ(rook->has_captured, 1);
    EXPECT_EQ(board[SQ_F1], &EMPTY_SQUARE);
    EXPECT_EQ(board[SQ_G1], &EMPTY_SQUARE);
}

TEST_F(MakeMoveTest, PlyCountsMovesMadeAndTakenBack) {
    support::set_up(START);
    const int ply_before = ply;
    support::play({"e2e4", "e7e5"});
    EXPECT_EQ(ply, ply_before + 2);
    EXPECT_EQ(history_top, history_base + 2);
    unmake_move();
    unmake_move();
    EXPECT_EQ(ply, ply_before);
    // Set-up does not reset it.
    support::play({"e2e4"});
    load_fen(START);
    EXPECT_EQ(ply, ply_before + 1);
    EXPECT_EQ(history_top, history_base);
}

TEST_F(MakeMoveTest, CapturingAnOwnPieceWarnsAndGoesOn) {
    support::set_up("4k3/8/8/3PP3/8/8/8/4K3 w - - 0 1");
    const PositionSnapshot before = take_snapshot();
    ::testing::internal::CaptureStdout();
    make_move(make_move_word(square_at(3, 5), square_at(4, 6), MOVE_EN_PASSANT));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ep=?? white \n");
    unmake_move();
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
}

TEST_F(MakeMoveTest, ImpossibleMovesAreFatal) {
    const Square e2 = square_at(4, 2), e4 = square_at(4, 4);
    support::set_up(START);
    EXPECT_FATAL(make_move(make_move_word(0, e4, MOVE_QUIET)), "??tarvik::2406\n");
    EXPECT_FATAL(make_move(make_move_word(e2, 131, MOVE_QUIET)), "??tarvik::2407\n");
    support::set_up("8/8/8/3Pk3/8/8/8/4K3 w - - 0 1");
    EXPECT_FATAL(make_move(make_move_word(square_at(3, 5), square_at(4, 6), MOVE_EN_PASSANT)),
                 "??tarvik::2411\n");
    // Set-up refuses a king that can be taken, so these moves are forged:
    // make_move does not walk the path.
    support::set_up("3k4/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FATAL(
        make_move(make_move_word(square_at(1, 7), SQ_D8, MOVE_PROMO_CAPTURE | PROMO_QUEEN)),
        "??tarvik::2415\n");
    support::set_up("4k3/4p3/8/8/8/8/8/4RK2 w - - 0 1");
    EXPECT_FATAL(make_move(make_move_word(SQ_E1, SQ_E8, MOVE_CAPTURE)), "??tarvik::2498\n");
}

TEST_F(MakeMoveTest, TakingBackAnImpossibleMoveIsFatal) {
    const Square e4 = square_at(4, 4);
    support::set_up(START);
    support::play({"e2e4"});
    EXPECT_FATAL(
        {
            history_base->move_made = make_move_word(0, e4, MOVE_QUIET);
            unmake_move();
        },
        "??tarvik::2595\n");
    EXPECT_FATAL(
        {
            history_base->move_made = make_move_word(square_at(4, 2), 0, MOVE_QUIET);
            unmake_move();
        },
        "??tarvik::2596\n");
    EXPECT_FATAL(
        {
            ply = 0;
            unmake_move();
        },
        "??tarvik::2654\n");
}

// The developers' checks are on in the sanitizer build: a take-back past
// the set-up position stops at once and names the check.
TEST_F(MakeMoveTest, TakingBackPastTheSetUpPositionTripsACheck) {
#if defined(TARVIK_CHECKS) && TARVIK_CHECKS
    support::set_up(START);
    EXPECT_DEATH(unmake_move(), "make_move.cpp:[0-9]+: check failed: n > history_base");
#else
    GTEST_SKIP() << "the checks are compiled out of this build";
#endif
}

TEST_F(MakeMoveTest, TheHistoryStackEndsTheProgramInsteadOfOverflowing) {
    support::set_up(START);
    for (int i = 0; i < HISTORY_SIZE - 2; i++) make_move(MOVE_NULL);
    EXPECT_EQ(history_top, history_stack + HISTORY_SIZE - 1);
    EXPECT_FATAL(make_move(MOVE_NULL), "??tarvik::2390\n");
    for (int i = 0; i < HISTORY_SIZE - 2; i++) unmake_move();
    EXPECT_EQ(history_top, history_base);
}

}  // namespace
