// The attack test, the order of generated moves, castling rules, the root
// list and its bounds, and perft.
#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/attack.h"
#include "movegen/perft.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/check.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/piece_lists.h"
#include "support.h"

using namespace tarvik;

namespace {

class MovegenTest : public support::EngineTest {};

Square named(const char* name) {
    return square_at(name[0] - 'a', name[1] - '0');
}

bool has_word(const std::string& text, const std::string& word) {
    std::istringstream in(text);
    for (std::string w; in >> w;)
        if (w == word) return true;
    return false;
}

struct AttackCase {
    const char* fen;
    const char* square;
    int by;
    int attacked;
};

void PrintTo(const AttackCase& c, std::ostream* os) {
    *os << c.square << " by " << (c.by == WHITE ? "White" : "Black") << " in " << c.fen;
}

class Attacks : public MovegenTest, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(Attacks, FindOnlyRealAttackers) {
    const AttackCase& c = GetParam();
    support::set_up(c.fen);
    EXPECT_EQ(square_attacked(named(c.square), c.by), c.attacked);
}

constexpr const char* QUEEN_D5 = "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1";
constexpr const char* BISHOP_D4 = "4k3/8/8/8/3b4/8/1P6/4K3 w - - 0 1";
constexpr const char* ROOK_A1 = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
constexpr const char* PAWNS = "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1";
constexpr const char* SCREEN = "4k3/8/8/8/3r4/8/3P4/3RK3 w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, Attacks,
    ::testing::Values(
        // Sliders next to the square, far along free lines, and only on their own lines.
        AttackCase{QUEEN_D5, "e4", BLACK, 1}, AttackCase{QUEEN_D5, "d4", BLACK, 1},
        AttackCase{QUEEN_D5, "a8", BLACK, 1}, AttackCase{QUEEN_D5, "h1", BLACK, 1},
        AttackCase{QUEEN_D5, "e3", BLACK, 0}, AttackCase{QUEEN_D5, "d5", BLACK, 0},
        AttackCase{BISHOP_D4, "b2", BLACK, 1}, AttackCase{BISHOP_D4, "a1", BLACK, 0},
        AttackCase{BISHOP_D4, "d5", BLACK, 0}, AttackCase{BISHOP_D4, "h8", BLACK, 1},
        AttackCase{ROOK_A1, "a8", WHITE, 1}, AttackCase{ROOK_A1, "b2", WHITE, 0},
        AttackCase{ROOK_A1, "g1", WHITE, 0}, AttackCase{ROOK_A1, "d1", WHITE, 1},
        // No x-rays, through own or enemy pieces.
        AttackCase{SCREEN, "d3", WHITE, 0}, AttackCase{SCREEN, "d4", WHITE, 0},
        AttackCase{SCREEN, "d2", BLACK, 1}, AttackCase{SCREEN, "d1", BLACK, 0},
        // Kings reach one square; a king does not slide.
        AttackCase{ROOK_A1, "f2", WHITE, 1}, AttackCase{ROOK_A1, "e3", WHITE, 0},
        AttackCase{"4k3/8/8/8/8/8/8/K7 w - - 0 1", "a3", WHITE, 0},
        AttackCase{"4k3/8/8/8/8/8/8/K7 w - - 0 1", "b2", WHITE, 1},
        // Pawns take diagonally forward only.
        AttackCase{PAWNS, "d5", WHITE, 1}, AttackCase{PAWNS, "f5", WHITE, 1},
        AttackCase{PAWNS, "e5", WHITE, 0}, AttackCase{PAWNS, "d3", WHITE, 0},
        AttackCase{PAWNS, "d4", BLACK, 1}, AttackCase{PAWNS, "f4", BLACK, 1},
        AttackCase{PAWNS, "e4", BLACK, 0}, AttackCase{PAWNS, "f6", BLACK, 0},
        // En passant is no attack on the pawn that can be taken.
        AttackCase{"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "e5", WHITE, 0},
        AttackCase{"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "e6", WHITE, 1},
        AttackCase{"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "a3", WHITE, 1},
        AttackCase{"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c3", WHITE, 1},
        AttackCase{"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b3", WHITE, 0},
        // Corners: the border matches neither side.
        AttackCase{"k7/8/8/8/8/8/8/7K w - - 0 1", "a8", WHITE, 0},
        AttackCase{"k7/8/8/8/8/8/8/7K w - - 0 1", "b7", BLACK, 1},
        AttackCase{"k7/8/8/8/8/8/8/7K w - - 0 1", "h2", BLACK, 0}));

// The attack test as a walk over the mailbox, step by step from the square.
int walked_attack(Square square, int by) {
    auto holds = [by](Square t, int kind) {
        return board[t]->color == by && board[t]->kind == kind;
    };
    for (int k = 1; k <= 2; k++)
        if (holds(square - DIRECTIONS[by][PAWN][k], PAWN)) return 1;
    for (const int* d = DIRECTIONS[by][KNIGHT]; *d; d++)
        if (holds(square - *d, KNIGHT)) return 1;
    for (int slider : {BISHOP, ROOK}) {
        for (const int* d = DIRECTIONS[by][slider]; *d; d++) {
            Square t = square - *d;
            if (holds(t, KING)) return 1;
            while (board[t] == &EMPTY_SQUARE) t -= *d;
            if (holds(t, slider) || holds(t, QUEEN)) return 1;
        }
    }
    return 0;
}

// The squares a slider on `s` reaches along `steps`, up to and including the
// first man of each ray, walked on the board.
uint64_t walked_reach(Square s, const int* steps) {
    uint64_t reach = 0;
    for (const int* d = steps; *d; d++) {
        for (Square t = s + *d; board[t] != &OFF_BOARD; t += *d) {
            reach |= square_bit(t);
            if (board[t] != &EMPTY_SQUARE) break;
        }
    }
    return reach;
}

// Every square, both sides, along random games: the occupancy sets answer
// as the board walk does, for the attack test and for what sliders reach.
TEST_F(MovegenTest, AttackTestAndSliderReachAgreeWithTheBoardWalk) {
    uint32_t seed = 99;
    for (int game = 0; game < 60; game++) {
        support::set_up(game % 2
                            ? "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
                            : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int move = 0; move < 150; move++) {
            for (int i = 0; i < 64; i++) {
                for (int by : {WHITE, BLACK}) {
                    ASSERT_EQ(square_attacked(SQUARE_OF_INDEX[i], by),
                              walked_attack(SQUARE_OF_INDEX[i], by))
                        << square_name[SQUARE_OF_INDEX[i]] << " by " << by << " in game " << game;
                }
                const uint64_t occupied = occupied_bits();
                ASSERT_EQ(bishop_reach(i, occupied),
                          walked_reach(SQUARE_OF_INDEX[i], DIRECTIONS[WHITE][BISHOP]))
                    << square_name[SQUARE_OF_INDEX[i]] << " in game " << game;
                ASSERT_EQ(rook_reach(i, occupied),
                          walked_reach(SQUARE_OF_INDEX[i], DIRECTIONS[WHITE][ROOK]))
                    << square_name[SQUARE_OF_INDEX[i]] << " in game " << game;
            }
            gen_root_moves();
            if (root_count == 0) break;
            seed = seed * 1103515245 + 12345;
            make_move(root_list[(seed >> 16) % root_count].move);
        }
    }
}

TEST_F(MovegenTest, InitialRootListIsInGenerationOrder) {
    support::set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(support::root_coords(),
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1a3 b1c3 g1f3 g1h3");
    EXPECT_EQ(root_best, 0);
    for (int i = 0; i < root_count; i++) EXPECT_EQ(root_list[i].score, 0);
    EXPECT_EQ(move_stack_top, move_stack + 20);
}

// The moves gen_all_moves pushes, in their exact order.
struct OrderCase {
    const char* fen;
    const char* moves;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.fen;
}

class GenerationOrder : public MovegenTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GenerationOrder, PutsCapturesFirstThenSpecialsThenQuietMoves) {
    support::set_up(GetParam().fen);
    EXPECT_EQ(support::pseudo_legal_coords(), GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationOrder,
    ::testing::Values(
        // Promotions: towards the a-file, towards the h-file, then the push.
        OrderCase{"1n1n3k/2P5/8/8/8/8/8/K7 w - - 0 1",
                  "c7b8Q c7b8R c7b8B c7b8N c7d8Q c7d8R c7d8B c7d8N "
                  "c7c8Q c7c8R c7c8B c7c8N a1a2 a1b2 a1b1"},
        OrderCase{"k7/8/8/8/8/8/2p5/1N1N3K b - - 0 1",
                  "c2b1Q c2b1R c2b1B c2b1N c2d1Q c2d1R c2d1B c2d1N "
                  "c2c1Q c2c1R c2c1B c2c1N a8b7 a8a7 a8b8"},
        // A blocked pawn has no push and no double step.
        OrderCase{"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e1d2 e1f2 e1d1 e1f1"},
        // Two en-passant captures, from the lower-numbered square first.
        OrderCase{"4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1",
                  "d5e6 f5e6 d5d6 f5f6 e1d2 e1e2 e1f2 e1d1 e1f1"},
        OrderCase{"4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1",
                  "d4e3 f4e3 d4d3 f4f3 e8f7 e8e7 e8d7 e8f8 e8d8"},
        // Captures by kind, castling, then quiet moves by kind; push before double step.
        OrderCase{"4k3/8/8/8/8/n7/4P3/R3K2R w KQ - 0 1",
                  "a1a3 o-o o-o-o e2e3 e2e4 a1a2 a1b1 a1c1 a1d1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 "
                  "h1h8 h1g1 h1f1 e1d2 e1f2 e1d1 e1f1"}));

TEST_F(MovegenTest, RootListDropsPinnedPiecesAndKingMovesIntoCheck) {
    support::set_up("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_TRUE(has_word(support::pseudo_legal_coords(), "e2c3"));
    EXPECT_EQ(support::root_coords(), "e1d2 e1f2 e1d1 e1f1");
    support::set_up("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
    EXPECT_TRUE(has_word(support::pseudo_legal_coords(), "e1d1"));
    EXPECT_EQ(support::root_coords(), "e1d2 e1f1");
}

TEST_F(MovegenTest, RootListIsEmptyInMateAndStalemate) {
    support::set_up("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    gen_root_moves();
    EXPECT_EQ(root_count, 0);
    EXPECT_EQ(in_check(), 1);
    support::set_up("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    gen_root_moves();
    EXPECT_EQ(root_count, 0);
    EXPECT_EQ(in_check(), 0);
}

struct CastlingCase {
    const char* fen;
    bool short_castle, long_castle;
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.fen;
}

class Castling : public MovegenTest, public ::testing::WithParamInterface<CastlingCase> {};

TEST_P(Castling, IsGeneratedOnlyWhenAllowed) {
    support::set_up(GetParam().fen);
    const std::string pseudo = support::pseudo_legal_coords();
    EXPECT_EQ(has_word(pseudo, "o-o"), GetParam().short_castle);
    EXPECT_EQ(has_word(pseudo, "o-o-o"), GetParam().long_castle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Castling,
    ::testing::Values(CastlingCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", true, false},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
                      // In check, crossing or landing on an attacked square.
                      CastlingCase{"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},
                      CastlingCase{"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", false, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false},
                      CastlingCase{"r3k2r/8/8/8/8/8/2r5/R3K2R w KQkq - 0 1", true, false},
                      // b1 may be attacked but must be empty.
                      CastlingCase{"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", false, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},
                      CastlingCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
                      CastlingCase{"r3k2r/2R5/8/8/8/8/8/R3K2R b KQkq - 0 1", true, false},
                      CastlingCase{"r3k2r/1R6/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
                      CastlingCase{"rn2k1nr/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, false},
                      // Only the side's own king and rook on their home squares castle.
                      CastlingCase{"4k3/8/8/8/8/8/K7/4B2R w K - 0 1", false, false},
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K2n w KQ - 0 1", false, true},
                      CastlingCase{"4k3/8/8/8/8/8/8/4K2P w K - 0 1", false, false}));

TEST_F(MovegenTest, APawnOnACornerHasNoDoubleStep) {
    support::set_up("4k3/8/8/8/8/8/8/4K2P w K - 0 1");
    const std::string moves = support::root_coords();
    EXPECT_TRUE(has_word(moves, "h1h2"));
    EXPECT_FALSE(has_word(moves, "h1h3"));
}

// After compaction a free slot can hold `moved` 0; a piece promoted into it on
// a corner must not pass for an unmoved rook, whatever the slot held.
TEST_F(MovegenTest, APiecePromotedOntoACornerIsNoCastlingRook) {
    support::set_up("2b1k3/8/B7/8/8/8/6p1/4K2R w K - 0 1");
    support::play({"a6c8"});
    compact_piece_lists();
    support::play({"g2h1B"});
    ASSERT_EQ(board[SQ_H1]->color, BLACK);
    ASSERT_EQ(board[SQ_E1]->moved, 0);
    ASSERT_EQ(position_fault(), "");
    EXPECT_FALSE(has_word(support::pseudo_legal_coords(), "o-o"));
    EXPECT_FALSE(has_word(support::root_coords(), "o-o"));
}

TEST_F(MovegenTest, The218MovePositionFitsTheRootListAndTheQuietBuffer) {
    support::set_up("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    gen_root_moves();
    EXPECT_EQ(root_count, 218);
    EXPECT_LE(root_count, ROOT_LIST_SIZE);
    // Nearly all are quiet: more than a small quiet buffer would hold.
    EXPECT_GT(quiet_top - quiet_buffer, 200);
    EXPECT_LE(quiet_top - quiet_buffer, QUIET_BUFFER_SIZE);
}

TEST_F(MovegenTest, TheMoveStackKeepsRoomForAWholeNode) {
    support::set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    move_stack_top = move_stack_end - MAX_POSITION_MOVES;
    gen_all_moves(side_to_move);
    EXPECT_EQ(move_stack_top, move_stack_end - MAX_POSITION_MOVES + 20);
    move_stack_top = move_stack_end - MAX_POSITION_MOVES + 1;
    EXPECT_FATAL(gen_all_moves(side_to_move), "??tarvik::4488\n");
    move_stack_top = move_stack;
}

struct PerftCase {
    const char* fen;
    int depth;
    uint64_t leaves;
};

void PrintTo(const PerftCase& c, std::ostream* os) {
    *os << c.fen << " to depth " << c.depth;
}

class Perft : public MovegenTest, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(Perft, CountsThePublishedLeaves) {
    support::set_up(GetParam().fen);
    const PositionSnapshot before = take_snapshot();
    EXPECT_EQ(perft(GetParam().depth), GetParam().leaves);
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    EXPECT_EQ(move_stack_top, move_stack);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Perft,
    ::testing::Values(
        PerftCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
        PerftCase{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        PerftCase{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        PerftCase{"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        PerftCase{"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        PerftCase{"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3,
                  89890}));

// The last ply counts moves that cannot expose the king without making
// them, and tests most others on the occupancy sets alone: along random
// games (checks, pins, en passant, castling and promotions all come up)
// that count must equal the root list's, which tests every move by making
// it, and the sets must be as they were.
TEST_F(MovegenTest, LastPlyCountAgreesWithTheMadeAndTestedMoves) {
    uint32_t seed = 12345;
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"}) {
        for (int game = 0; game < 40; game++) {
            support::set_up(fen);
            for (int move = 0; move < 120; move++) {
                gen_root_moves();
                move_stack_top = move_stack;
                uint64_t sets[2][6];
                std::memcpy(sets, piece_bits, sizeof sets);
                ASSERT_EQ(perft(1), uint64_t(root_count)) << fen << " game " << game;
                ASSERT_EQ(std::memcmp(sets, piece_bits, sizeof sets), 0) << fen;
                if (root_count == 0) break;
                seed = seed * 1103515245 + 12345;
                make_move(root_list[(seed >> 16) % root_count].move);
            }
        }
    }
}

TEST_F(MovegenTest, ToolCountsLeavesAndDividesThemByRootMove) {
    int status;
    std::string out = support::run_tool("perft 3", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.size() > 5 && out.compare(out.size() - 5, 5, "8902\n") == 0) << out;
    out = support::run_tool("divide 2 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", status);
    EXPECT_EQ(status, 0);
    support::set_up("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    std::istringstream coords(support::root_coords());
    std::string expected;
    uint64_t sum = 0;
    for (std::string coord; coords >> coord;) {
        make_move(support::root_move(coord));
        const uint64_t n = perft(1);
        unmake_move();
        sum += n;
        expected += coord + " " + std::to_string(n) + "\n";
    }
    EXPECT_EQ(out, expected + "total " + std::to_string(sum) + "\n");
    out = support::run_tool("coords 4k3/8/8/8/8/8/8/4K3 w - - 0 1", status);
    EXPECT_EQ(out, "e1d2 e1e2 e1f2 e1d1 e1f1\n");
}

}  // namespace
