// Setting up positions from FEN, its fatal lines, the consistency check and
// list compaction.
#include "position/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/log.h"
#include "position/board.h"
#include "position/check.h"
#include "position/make_move.h"
#include "position/piece_lists.h"
#include "support.h"

using namespace tarvik;

namespace {

class FenTest : public support::EngineTest {};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const PieceRecord* at(int file, int rank) {
    return board[square_at(file, rank)];
}

TEST_F(FenTest, InitialPositionHasEveryPieceUnmovedAndFullMaterial) {
    support::set_up(START);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(other_side, BLACK);
    EXPECT_EQ(fen_white_to_move, 1);
    EXPECT_EQ(fen_black_to_move, 0);
    EXPECT_EQ(ep_square, -1);
    for (int side = WHITE; side <= BLACK; side++) {
        EXPECT_EQ(piece_total[side], 16);
        EXPECT_EQ(piece_count[side][PAWN], 8);
        EXPECT_EQ(piece_count[side][KNIGHT], 2);
        EXPECT_EQ(piece_count[side][QUEEN], 1);
        EXPECT_EQ(history_top->material[side], 12660);
    }
    for (int i = 0; i < 64; i++) {
        const PieceRecord* r = board[SQUARE_OF_INDEX[i]];
        if (r != &EMPTY_SQUARE) {
            EXPECT_EQ(r->moved, 0) << i;
        }
    }
    EXPECT_EQ(history_top, history_base);
    EXPECT_EQ(history_top->reversible, 0);
    EXPECT_EQ(history_top->saved_ep_square, -1);
    EXPECT_EQ(position_fault(), "");
    // Lists hold their pieces in the order the text names them, a8 towards h1.
    EXPECT_EQ(piece_lists[BLACK][ROOK][0].square, SQ_A8);
    EXPECT_EQ(piece_lists[BLACK][ROOK][1].square, SQ_H8);
    EXPECT_EQ(piece_lists[WHITE][PAWN][0].square, square_at(0, 2));
    EXPECT_EQ(piece_lists[WHITE][PAWN][8].kind, -1);
}

// The `moved` flags that castling rights live in, after the castling field.
struct CastlingCase {
    const char* fen;
    int e1, h1, a1, e8, h8, a8;  // moved flags; -1 for an empty square
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.fen;
}

class CastlingField : public FenTest, public ::testing::WithParamInterface<CastlingCase> {};

TEST_P(CastlingField, SetsTheMovedFlagsOfTheHomeSquares) {
    const CastlingCase& c = GetParam();
    support::set_up(c.fen);
    const Square squares[6] = {SQ_E1, SQ_H1, SQ_A1, SQ_E8, SQ_H8, SQ_A8};
    const int expected[6] = {c.e1, c.h1, c.a1, c.e8, c.h8, c.a8};
    for (int i = 0; i < 6; i++) {
        const PieceRecord* r = board[squares[i]];
        if (expected[i] == -1) {
            EXPECT_EQ(r, &EMPTY_SQUARE) << square_name[squares[i]];
        } else {
            EXPECT_EQ(r->moved, expected[i]) << square_name[squares[i]];
        }
    }
    EXPECT_EQ(EMPTY_SQUARE.moved, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CastlingField,
    ::testing::Values(
        CastlingCase{START, 0, 0, 0, 0, 0, 0},
        CastlingCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 1, 1, 1, 1, 1, 1},
        CastlingCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1", 0, 0, 1, 0, 1, 0},
        CastlingCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - 0 1", 0, 0, 0, 0, 0, 0},
        CastlingCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", 0, 0, 1, 1, 1, 1},
        // An empty field leaves the flags as the placement set them.
        CastlingCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  - 0 1", 0, 0, 0, 0, 0, 0},
        CastlingCase{"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 0, 0, -1, 0, -1, 0},
        // Only the side's own king and rook on their home squares take a right.
        CastlingCase{"4k3/8/8/8/8/8/K7/4B2R w K - 0 1", 1, 0, -1, 1, -1, -1},
        CastlingCase{"4k3/8/8/8/8/8/8/R3K2n w KQ - 0 1", 0, 1, 0, 1, -1, -1},
        CastlingCase{"4k3/8/8/8/8/8/8/4K2P w K - 0 1", 0, 1, -1, 1, -1, -1},
        CastlingCase{"R2bk2r/8/8/8/8/8/8/r2BK2R w KQkq - 0 1", 0, 0, 1, 0, 0, 1},
        CastlingCase{"4k3/8/8/8/8/8/8/4K2r w K - 0 1", 0, 1, -1, 1, -1, -1}));

TEST_F(FenTest, PawnsOffTheirHomeSquaresCountAsMoved) {
    support::set_up("4k3/4p3/8/8/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(at(4, 4)->moved, 1);
    EXPECT_EQ(at(4, 7)->moved, 0);
    support::set_up("4k3/8/8/8/8/8/8/4K2P w - - 0 1");
    EXPECT_EQ(at(7, 1)->moved, 1);
}

// The en-passant field is kept only when a capture could follow.
struct EpCase {
    const char* fen;
    int ep_square;
};

void PrintTo(const EpCase& c, std::ostream* os) {
    *os << c.fen;
}

class EnPassantField : public FenTest, public ::testing::WithParamInterface<EpCase> {};

TEST_P(EnPassantField, GivesThePawnsSquareOrNone) {
    support::set_up(GetParam().fen);
    EXPECT_EQ(ep_square, GetParam().ep_square);
    EXPECT_EQ(position_fault(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EnPassantField,
    ::testing::Values(EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 78},
                      EpCase{"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", 66},
                      EpCase{"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 66},
                      // The square passed over is not empty.
                      EpCase{"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", -1},
                      // Wrong rank for the side to move.
                      EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", -1},
                      EpCase{"4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1", -1},
                      // No pawn, or a pawn of the side to move, in front of the square.
                      EpCase{"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", -1},
                      EpCase{"4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1", -1},
                      EpCase{"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", -1},
                      // Squares whose pawn square lies on the border.
                      EpCase{"4k3/8/8/8/8/8/8/4K3 b - a8 0 1", -1},
                      EpCase{"4k3/8/8/8/8/8/8/4K3 w - h1 0 1", -1}));

TEST_F(FenTest, TextsThatEndEarlyOrCarryOddTailsAreAccepted) {
    // Only the blank after the en-passant field is needed.
    support::set_up("4k3/8/8/8/8/8/8/4K3 w - - ");
    EXPECT_EQ(position_fault(), "");
    support::set_up("4k3/8/8/8/8/8/8/4K3 b - - anything at all");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(fen_black_to_move, 1);
    EXPECT_EQ(fen_white_to_move, 0);
    // Rank 1 may reach past its eighth square, and the character after the
    // placement is not looked at.
    support::set_up("4k3/8/8/8/8/8/8/K8 w - - 0 1");
    EXPECT_EQ(at(0, 1)->kind, KING);
    support::set_up("4k3/8/8/8/8/8/8/4K3xw - - 0 1");
    EXPECT_EQ(side_to_move, WHITE);
    // Ten of one kind with no pawns, and a kind plus pawns of ten, are kept.
    support::set_up("NNNNNNNN/NN6/8/8/8/8/8/k6K w - - 0 1");
    EXPECT_EQ(piece_count[WHITE][KNIGHT], 10);
    EXPECT_EQ(piece_lists[WHITE][KNIGHT][10].kind, -1);
    support::set_up("QQ2k3/8/8/8/8/8/PPPPPPPP/4K3 b - - 0 1");
    EXPECT_EQ(piece_count[WHITE][QUEEN] + piece_count[WHITE][PAWN], 10);
}

struct FatalCase {
    const char* fen;
    const char* output;
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << '"' << c.fen << '"';  // some texts are empty or end in blanks
}

class FenFatal : public FenTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FenFatal, EndsTheProgramWithItsLine) {
    EXPECT_FATAL(load_fen(GetParam().fen), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FenFatal,
    ::testing::Values(FatalCase{"4k3/8/8/8/8/8/8/4K2x w - - 0 1", "??tarvik::1903\n"},
                      FatalCase{"4k3/9/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::1903\n"},
                      FatalCase{"4k3/08/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::1903\n"},
                      FatalCase{"4k3/8/8/", "??tarvik::1903\n"},
                      FatalCase{"4k3/8/8", "??tarvik::1924\n"}, FatalCase{"", "??tarvik::1903\n"},
                      FatalCase{"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1", "??tarvik::1904\n"},
                      FatalCase{"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "??tarvik::1904\n"},
                      FatalCase{"NNNNNNNN/NNN5/8/8/8/8/8/k6K w - - 0 1", "??tarvik::1904\n"},
                      FatalCase{"QQQ1k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", "??tarvik::1904\n"},
                      FatalCase{"4k3/bbb5/pppppppp/8/8/8/8/4K3 w - - 0 1", "??tarvik::1904\n"},
                      FatalCase{"rnbqkbnrr/8/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::1924\n"},
                      FatalCase{"4k3/8/8/8/8/8/8", "??tarvik::1924\n"},
                      FatalCase{"rnbqkbn2/8/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::1925\n"},
                      FatalCase{"4k3/8/8/8/8/8/6K2/8 w - - 0 1", "??tarvik::1925\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "??tarvik::1946\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3", "??tarvik::1946\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", "??tarvik::1949\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w", "??tarvik::1949\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w ? - 0 1", "??tarvik::1964\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", "??tarvik::1981\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w K", "??tarvik::1981\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w -- - 0 1", "??tarvik::1986\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w -", "??tarvik::1986\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "??tarvik::1999\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - i3 0 1", "??tarvik::1999\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - ", "??tarvik::1999\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - -", "??tarvik::2005\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - e3", "??tarvik::2005\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/4K3 w - e3x 0 1", "??tarvik::2005\n"},
                      FatalCase{"8/8/8/8/8/8/8/8 w - - 0 1", "??tarvik::2008\n"},
                      FatalCase{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "??tarvik::2008\n"},
                      FatalCase{"8/8/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::2009\n"},
                      FatalCase{"3kk3/8/8/8/8/8/8/4K3 w - - 0 1", "??tarvik::2009\n"},
                      // The side not to move is in check: from each kind of piece.
                      FatalCase{"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"4k3/3P4/8/8/8/8/8/6K1 w - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"8/8/8/3p4/4K3/8/8/7k b - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"4k3/8/8/8/8/5n2/8/4K3 b - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"4k3/8/8/8/1b6/8/8/4K3 b - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"k7/8/8/8/8/8/8/q3K3 b - - 0 1", "??tarvik::2030\n"},
                      FatalCase{"8/8/8/8/8/8/3k4/4K3 w - - 0 1", "??tarvik::2030\n"}));

// Only the side not to move must be out of check; a piece that only pushes
// towards the king, or whose line is blocked, gives none.
TEST_F(FenTest, PositionsWhoseSideNotToMoveIsSafeAreAccepted) {
    for (const char* fen : {
             "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1",  // the side to move is in check
             "4k3/4P3/8/8/8/8/8/6K1 w - - 0 1",  // a pawn in front of the king
             "8/8/8/3P4/4k3/8/8/7K w - - 0 1",   // a white pawn takes forward only
             "4k3/4p3/8/8/8/8/8/4R1K1 w - - 0 1",
             "4k3/8/8/8/8/8/8/q1N1K3 b - - 0 1",
             "7k/8/8/8/8/8/8/K7 w - - 0 1",
         }) {
        support::set_up(fen);
        EXPECT_EQ(position_fault(), "") << fen;
    }
}

// Every prefix of these texts, in a buffer of exactly its size, is read
// without passing its end: it loads or fails with one of the fatal lines.
TEST_F(FenTest, EveryPrefixOfATextIsReadInsideItsBuffer) {
    const char* texts[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",
        "4k3/8/8/8/8/8/8/4K3 w  - 0 1",
    };
    fatal_throws = true;
    for (const char* text : texts) {
        const size_t length = std::strlen(text);
        for (size_t n = 0; n <= length; n++) {
            std::unique_ptr<char[]> copy(new char[n + 1]);
            std::memcpy(copy.get(), text, n);
            copy[n] = '\0';
            ::testing::internal::CaptureStdout();
            bool loaded = true;
            try {
                load_fen(copy.get());
            } catch (const FatalExit&) {
                loaded = false;
            }
            const std::string output = ::testing::internal::GetCapturedStdout();
            if (loaded) {
                EXPECT_EQ(output, "");
                EXPECT_EQ(position_fault(), "") << copy.get();
            } else {
                EXPECT_EQ(output.rfind("??tarvik::", 0), 0u) << copy.get();
            }
        }
    }
    fatal_throws = false;
}

// The consistency check prints its code, then the routine's fatal line.
TEST_F(FenTest, ConsistencyCheckReportsEachFault) {
    constexpr const char* F = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    const Square e2 = square_at(4, 2), e4 = square_at(4, 4);
    EXPECT_FATAL(
        {
            support::set_up(F);
            board[e4] = board[e2];
            consistency_check(2026);
        },
        "err=1\n??tarvik::2026\n");
    EXPECT_FATAL(
        {
            support::set_up(F);
            board[e2] = &EMPTY_SQUARE;
            consistency_check(2026);
        },
        "err=2\n??tarvik::2026\n");
    EXPECT_FATAL(
        {
            support::set_up(F);
            piece_count[WHITE][PAWN]++;
            consistency_check(2026);
        },
        "err=3\n??tarvik::2026\n");
    EXPECT_FATAL(
        {
            support::set_up(F);
            piece_total[BLACK]++;
            consistency_check(2026);
        },
        "err=4\n??tarvik::2026\n");
    EXPECT_FATAL(
        {
            support::set_up(F);
            piece_total[WHITE]--;
            compact_piece_lists();
        },
        "err=4\n??tarvik::1824\n");
}

TEST_F(FenTest, CompactionMovesTheSurvivorsForwardAndRepointsTheBoard) {
    // White's first knight (b1) is taken; the second (g1) moves to slot 0.
    support::set_up("4k3/8/8/8/8/8/b7/1N2K1N1 b - - 0 1");
    support::play({"a2b1", "e1e2", "b1a2"});
    PieceRecord* knights = piece_lists[WHITE][KNIGHT];
    ASSERT_EQ(knights[0].square, -1);
    const PositionKey key = history_top->key;
    compact_piece_lists();
    EXPECT_EQ(knights[0].kind, KNIGHT);
    EXPECT_EQ(knights[0].square, SQ_G1);
    EXPECT_EQ(knights[0].moved, 0);
    EXPECT_EQ(board[SQ_G1], &knights[0]);
    for (int i = 1; i < LIST_SIZE; i++) {
        EXPECT_EQ(knights[i].kind, -1);
        EXPECT_EQ(knights[i].square, -1);
    }
    // Slot 1 keeps the copied record's other fields.
    EXPECT_EQ(knights[1].moved, 0);
    EXPECT_EQ(history_top->key.word0, key.word0);
    EXPECT_EQ(history_top->key.word1, key.word1);
    EXPECT_EQ(position_fault(), "");
}

TEST_F(FenTest, CompactionEmptiesListsWithoutPiecesAndLeavesKingsAlone) {
    support::set_up("4k3/8/8/8/8/8/4K3/R6r w - - 0 1");
    support::play({"a1h1"});
    compact_piece_lists();
    for (int i = 0; i < LIST_SIZE; i++) EXPECT_EQ(piece_lists[BLACK][ROOK][i].kind, -1);
    EXPECT_EQ(piece_lists[WHITE][ROOK][0].square, SQ_H1);
    EXPECT_EQ(king_of(BLACK)->square, SQ_E8);
    EXPECT_EQ(position_fault(), "");
}

TEST_F(FenTest, CompactionOfAListWithoutItsEndIsFatal) {
    EXPECT_FATAL(
        {
            support::set_up("NNNNNNNN/NN6/8/8/8/8/8/k6K w - - 0 1");
            PieceRecord& eleventh = piece_lists[WHITE][KNIGHT][10];
            eleventh.kind = KNIGHT;
            eleventh.square = square_at(2, 3);
            board[eleventh.square] = &eleventh;
            compact_piece_lists();
        },
        "??tarvik::1798\n");
}

TEST_F(FenTest, ToolPrintsThePositionAndTheEnginesFatalLines) {
    int status;
    std::string out = support::run_tool("fen 4k3/8/8/3Pp3/8/8/8/R3K3 w Q e6 0 1", status);
    EXPECT_EQ(status, 0);
    support::set_up("4k3/8/8/3Pp3/8/8/8/R3K3 w Q e6 0 1");
    char keys[128];
    std::snprintf(keys, sizeof keys, "key %016llx %016llx\npskey %016llx %016llx\n",
                  (unsigned long long)history_top->key.word0,
                  (unsigned long long)history_top->key.word1,
                  (unsigned long long)history_top->ps_key.word0,
                  (unsigned long long)history_top->ps_key.word1);
    EXPECT_EQ(out, std::string(keys) +
                       "material 1860 300\nep 66\ncastle Q\n"
                       "....k...\n........\n........\n...Pp...\n"
                       "........\n........\n........\nR...K...\n");
    out = support::run_tool("fen 4k3/8/8/8/8/8/8/4K3 w - e3x 0 1", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "??tarvik::2005\n");
    out = support::run_tool("fen 2>/dev/null", status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
}

}  // namespace
