// Static evaluation: tables, pawn structure, piece terms, few-man rules,
// the evaluation hash and colour symmetry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/log.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/scratch.h"
#include "eval/tables.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position_fen.h"
#include "support.h"

using namespace tarvik;
using tarvik::test::FenView;
using tarvik::test::position_fen;

namespace {

using support::sq;

void load(const std::string& fen) {
    support::set_position(fen);
}

// Forgets the stored result of the current position, so that the next
// evaluate() runs the full evaluation.
void forget_current() {
    eval_hash_clear(eval_hash[side_to_move][history_top->key.word0 & EVAL_HASH_MASK]);
}

int fresh_evaluate() {
    forget_current();
    return evaluate();
}

// Attack counting and both pawn structures, as a full evaluation does them
// before the piece terms.
void prepare_terms() {
    count_attacks();
    eval_pawn_structure(side_to_move);
    eval_pawn_structure(other_side);
}

int pieces_score(int side) {
    prepare_terms();
    return eval_pieces(side, 1 - side, side == side_to_move ? 0 : 1);
}

class EvalTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { support::ensure_started(); }
};

// ---- tables -----------------------------------------------------------------

TEST_F(EvalTest, BitTables) {
    EXPECT_EQ(bit_count[0], 0);
    EXPECT_EQ(lowest_bit[0], -1);
    EXPECT_EQ(highest_bit[0], -1);
    EXPECT_EQ(lowest_bit[128], 7);
    EXPECT_EQ(highest_bit[128], 7);
    EXPECT_EQ(lowest_bit[255], 0);
    EXPECT_EQ(highest_bit[255], 7);
    EXPECT_EQ(bit_count[255], 8);
    EXPECT_EQ(bit_count[0x52], 3);
    EXPECT_EQ(lowest_bit[0x52], 1);
    EXPECT_EQ(highest_bit[0x52], 6);
}

TEST_F(EvalTest, SquareTablesMirrorForBlack) {
    EXPECT_EQ(passed_pawn_table[WHITE][sq("b7")], 288);
    EXPECT_EQ(passed_pawn_table[WHITE][sq("a2")], 6);
    EXPECT_EQ(passed_pawn_table[WHITE][sq("h6")], 96);
    EXPECT_EQ(passed_pawn_table[BLACK][sq("b2")], 288);
    EXPECT_EQ(passed_pawn_table[BLACK][sq("h7")], 6);
    for (int file = 0; file < 8; file++) {
        for (int side : {WHITE, BLACK}) {
            EXPECT_EQ(passed_pawn_table[side][square_at(file, 1)], 0);
            EXPECT_EQ(passed_pawn_table[side][square_at(file, 8)], 0);
        }
    }
    EXPECT_EQ(pawn_square_table[BLACK][sq("e5")], 3);
    EXPECT_EQ(pawn_square_table[BLACK][sq("e4")], 0);
    EXPECT_EQ(pawn_square_table[WHITE][sq("c3")], 1);
    EXPECT_EQ(knight_square_table[BLACK][sq("f6")], 3);
    EXPECT_EQ(knight_square_table[BLACK][sq("d7")], 2);
    EXPECT_EQ(knight_square_table[WHITE][sq("e2")], 2);
    EXPECT_EQ(king_edge_table[sq("a1")], -64);
    EXPECT_EQ(king_edge_table[sq("h8")], -64);
    EXPECT_EQ(king_edge_table[sq("d4")], -2);
    EXPECT_EQ(king_edge_table[sq("e5")], -2);
    EXPECT_EQ(king_edge_table[sq("b7")], -16);
    // Every board square of a per-side table equals the other side's entry
    // on the mirrored rank; border entries are 0.
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i], t = MIRROR_SQUARE_OF_INDEX[i];
        EXPECT_EQ(file_of[s], file_of[t]);
        EXPECT_EQ(rank_of[s], 7 - rank_of[t]);
        EXPECT_EQ(passed_pawn_table[WHITE][s], passed_pawn_table[BLACK][t]);
        EXPECT_EQ(pawn_square_table[WHITE][s], pawn_square_table[BLACK][t]);
        EXPECT_EQ(knight_square_table[WHITE][s], knight_square_table[BLACK][t]);
    }
    for (Square s = 0; s < BOARD_SIZE; s++) {
        if (rank_of[s] != -1) continue;
        EXPECT_EQ(king_edge_table[s] | passed_pawn_table[WHITE][s] | passed_pawn_table[BLACK][s] |
                      pawn_square_table[WHITE][s] | knight_square_table[BLACK][s],
                  0);
    }
}

TEST_F(EvalTest, AttackBalanceResetSetsEveryEntry) {
    for (Square s = 0; s < BOARD_SIZE; s++) attack_balance[s] = 99;
    reset_attack_balance();
    for (Square s = 0; s < BOARD_SIZE; s++) {
        EXPECT_EQ(attack_balance[s], rank_of[s] == -1 ? -1 : 0) << s;
    }
}

// Knights and kings in the corners attack squares beyond the playable rows;
// counting the same position again must give the same counts everywhere.
TEST_F(EvalTest, BorderCountsDoNotGrowFromOneEvaluationToTheNext) {
    load("N3k2N/8/8/8/8/8/8/N3K2N w - - 0 1");
    count_attacks();
    store_attack_balance();
    const std::vector<int> first(attack_balance, attack_balance + BOARD_SIZE);
    for (int i = 0; i < 3; i++) {
        count_attacks();
        store_attack_balance();
    }
    for (Square s = 0; s < BOARD_SIZE; s++) EXPECT_EQ(attack_balance[s], first[s]) << s;
    EXPECT_EQ(attack_balance[SQ_A8 - 25], -1);  // a knight jump off the board is no count
}

TEST(StaticScore, IsClampedJustBelowTheMateThreshold) {
    const std::pair<int, int> cases[] = {{0, 0},           {25998, 25998},  {25999, 25999},
                                         {26000, 25999},   {31078, 25999},  {-25999, -25999},
                                         {-26000, -25999}, {-40000, -25999}};
    for (const auto& [score, clamped] : cases)
        EXPECT_EQ(clamp_static_score(score), clamped) << score;
}

// ---- pawn structure ---------------------------------------------------------

struct PawnCase {
    const char* fen;  // White to move; White's pawns are scored
    int score;
    std::vector<const char*> weak;  // White pawns flagged weak; the rest must be 0
};

const std::vector<PawnCase> PAWN_CASES = {
    // Three passed pawns on rank 2, no Black pawns: 6 + 9 + 9.
    {"4k3/8/8/8/8/8/PPP5/4K3 w - -", 24, {}},
    // e4 against d5: not passed, isolated: 3 - 70.
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", -67, {"e4"}},
    // An enemy pawn beside on the same rank does not stop e5.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - -", 72, {}},
    // e2 and e3 behind e6: both doubled and isolated.
    {"4k3/8/4p3/8/8/4P3/4P3/4K3 w - -", -198, {"e2", "e3"}},
    // d2 with c4 and e5 ahead of it, held by d6: backward.
    {"4k3/8/3p4/4P3/2P5/8/3P4/4K3 w - -", -20, {"d2"}},
    // The same with c3: d2 is neither backward nor isolated (c3 gives 1).
    {"4k3/8/3p4/4P3/8/2P5/3P4/4K3 w - -", 1, {}},
    // Edge files: the h-pawn of the other side is no neighbour of a2.
    {"4k3/7p/8/8/8/8/P7/4K3 w - -", 6, {}},
    // A pawn behind its own: d4 passed (3 + 36), d2 isolated, both doubled.
    {"4k3/8/8/8/3P4/8/3P4/4K3 w - -", 3 + 36 - 60 - 70, {"d2"}},
};

// Scores the case for White, and its mirrored twin for Black.
TEST_F(EvalTest, PawnStructureWorkedFigures) {
    for (const PawnCase& c : PAWN_CASES) {
        for (bool mirrored : {false, true}) {
            load(c.fen);
            const int side = mirrored ? BLACK : WHITE;
            if (mirrored) load(position_fen(FenView::MIRRORED));
            count_attacks();
            EXPECT_EQ(eval_pawn_structure(side), c.score) << c.fen << " mirrored " << mirrored;
            for (const PieceRecord* r = piece_lists[side][PAWN]; r->kind != -1; r++) {
                bool expect_weak = false;
                for (const char* name : c.weak) {
                    const Square w = sq(name);
                    const Square m = mirrored ? square_at(file_of[w], 8 - rank_of[w]) : w;
                    expect_weak |= m == r->square;
                }
                EXPECT_EQ(weak_pawn_flag[r->square], expect_weak ? 1 : 0)
                    << c.fen << " " << square_name[r->square] << " mirrored " << mirrored;
            }
        }
    }
}

TEST_F(EvalTest, PawnStructureSkipsCapturedPawns) {
    load("4k3/8/8/8/8/8/3p4/4K3 w - -");
    gen_root_moves();
    MoveWord capture = MOVE_NONE;
    for (int i = 0; i < root_count; i++) {
        if (move_to(root_list[i].move) == sq("d2")) capture = root_list[i].move;
    }
    ASSERT_NE(capture, MOVE_NONE);
    make_move(capture);
    weak_pawn_flag[sq("d2")] = 7;
    count_attacks();
    EXPECT_EQ(eval_pawn_structure(BLACK), 0);
    EXPECT_EQ(weak_pawn_flag[sq("d2")], 7);
    unmake_move();
}

// ---- piece terms ------------------------------------------------------------

struct PieceCase {
    const char* fen;
    int side;
    int score;
    const char* why;  // the hand count behind the figure
};

const std::vector<PieceCase> PIECE_CASES = {
    // Pin and weak pawn.
    {"4k3/8/2n5/1B6/8/8/8/7K w - -", WHITE, 98,
     "Bb5: pin on Nc6 20 + 6 safe squares x 3; no queens, a bishop 30; more bishops 30"},
    {"4k3/3p4/2n5/1B6/8/8/8/7K w - -", WHITE, 78, "d7 filled: the same without the pin"},
    {"4k3/8/8/8/3K4/2n5/1B6/8 w - -", WHITE, 69,
     "Bb2: own king behind Nc3 is no pin; 3 safe x 3; 60"},
    {"4k3/8/2p5/1B6/8/8/3P4/7K w - -", WHITE, 88,
     "weak pawn c6 10 and no pin + 18 mobility + 60 material"},
    // Knight outposts on e5 with d4 and f4.
    {"4k3/8/8/4N3/3P1P2/8/8/4K3 w - -", WHITE, 113,
     "outpost 2 x 30, 6 safe - 2 unsafe (d7, f7) x 2; knight 20 + 20, more pawns 5"},
    {"4k3/8/3p4/4N3/3P1P2/8/8/4K3 w - -", WHITE, 53, "d6 spoils the outpost: 8 + 45"},
    {"4k3/8/8/3pN3/3P1P2/8/8/4K3 w - -", WHITE, 109, "d5 does not: 60 + (5 - 3) x 2 + 45"},
    {"4k3/3p4/8/4N3/3P1P2/8/8/4K3 w - -", WHITE, 61,
     "d7 spoils it; weak d7 attacked 10, c6 unsafe: (5 - 2) x 2 + 45"},
    // Bishop in front of its pawn.
    {"4k3/8/8/8/8/3B4/3P4/4K3 w - -", WHITE, 83, "blocks d2 -15, 11 safe x 3; 30 + 30 + 5"},
    {"4k3/8/8/8/8/3B4/4P3/4K3 w - -", WHITE, 127, "no block; guarded by e2 35, 9 x 3; 65"},
    // Rook files and the seventh rank.
    {"7k/8/8/8/4R3/8/8/K7 w - -", WHITE, 154, "open file 40, 14 safe; rook 50 + 50"},
    {"7k/4R3/8/8/8/8/8/K7 w - -", WHITE, 350, "open 40, seventh 200, 12 safe - 2 unsafe; 100"},
    {"7k/8/8/8/4R3/8/4P3/K7 w - -", WHITE, 142, "own pawns only: 25 + 12; 100 + 5"},
    {"7k/4p3/8/8/4R3/8/8/K7 w - -", WHITE, 137, "enemy pawns only: 25 + 12; 100"},
    // King squares dominated by the enemy.
    {"4k3/8/8/8/8/3q4/r7/4K3 w - -", WHITE, -80, "d2 and e2 attacked twice: 2 x -40"},
    {"4k3/8/8/8/8/3q4/r7/4K3 b - -", WHITE, -80, "the same when the other side is to move"},
    // Trapped and immobile knights.
    {"4k3/8/8/8/p7/3p4/8/N3K3 w - -", WHITE, -80, "b3 and c2 both unsafe: -120; 40"},
    {"4k3/8/8/8/8/1P6/2P5/N3K3 w - -", WHITE, 45, "no empty target: no mobility, no trap"},
    // Shelter.
    {"qr5k/8/8/8/8/8/5PPP/5RK1 w - -", WHITE, 131,
     "kingside shelter 100; Rf1 half-open 25, 3 safe - 2 unsafe; pawns 5"},
    {"qr5k/8/8/8/8/8/5PPP/6KR w - -", WHITE, 30, "rook on h1 spoils the shelter: 25 + 5"},
    {"qr5k/8/8/8/8/8/6PP/5RK1 w - -", WHITE, 51,
     "two shelter pawns are not enough; open f-file 40, 9 safe - 3 unsafe; pawns 5"},
    {"1r5k/8/8/8/8/8/5PPP/5RK1 w - -", WHITE, 83,
     "no Black queen: no shelter; 25 + 3 - 0; rook 50, pawns 5"},
    {"1k6/ppp5/8/8/8/8/8/QR5K b - -", BLACK, 70, "queenside shelter 60; only pawns 5 + 5"},
    {"1k6/ppp5/8/8/8/8/8/QR5K w - -", BLACK, 70, "the same for the side not to move"},
};

TEST_F(EvalTest, PieceTermsWorkedFigures) {
    for (const PieceCase& c : PIECE_CASES) {
        load(c.fen);
        EXPECT_EQ(pieces_score(c.side), c.score) << c.fen << ": " << c.why;
        load(position_fen(FenView::MIRRORED));
        EXPECT_EQ(pieces_score(1 - c.side), c.score) << "mirrored " << c.fen;
    }
}

TEST_F(EvalTest, MaterialBalanceBonuses) {
    struct Case {
        const char* fen;
        int white, black;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R2QK3 w - -", 80, 50},      // queen and rook against two rooks
        {"1b1qk1n1/8/8/8/8/8/8/2BQKB2 w - -", 60, 20},  // pair and more bishops; more knights
        {"4k3/8/8/8/8/8/8/RNB1K3 w - -", 200, 0},       // 50 + 20 + 30 + 20 + 50 + 30
        {"4k3/pp6/8/8/8/8/P7/4K3 w - -", 5, 10},        // only pawns; more pawns
        {"4k3/8/8/8/8/8/8/QQ2K3 w - -", 0, 0},          // two queens earn nothing
        {"4k3/8/8/8/8/8/8/1BBBK3 w - -", 60, 0},        // three bishops are no pair
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 30, 30},
    };
    for (const Case& c : cases) {
        load(c.fen);
        EXPECT_EQ(eval_material_balance(WHITE, BLACK), c.white) << c.fen;
        EXPECT_EQ(eval_material_balance(BLACK, WHITE), c.black) << c.fen;
    }
}

// ---- attack counting --------------------------------------------------------

// Counts attacks from file and rank coordinates, independently of the mailbox
// steps: the balance for the side to move of every board square.
void expected_balance(int expected[8][8]) {
    static const int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                           {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int LINES[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                                    {1, 0}, {-1, 0}, {0, 1},  {0, -1}};
    for (int f = 0; f < 8; f++)
        for (int r = 0; r < 8; r++) expected[f][r] = 0;
    auto on_board = [](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
    for (int f = 0; f < 8; f++) {
        for (int r = 0; r < 8; r++) {
            const PieceRecord* p = board[square_at(f, r + 1)];
            if (p == &EMPTY_SQUARE) continue;
            const int inc = p->color == side_to_move ? 1 : -1;
            auto add = [&](int tf, int tr) {
                if (on_board(tf, tr)) expected[tf][tr] += inc;
            };
            switch (p->kind) {
                case PAWN: {
                    const int up = p->color == WHITE ? 1 : -1;
                    add(f - 1, r + up);
                    add(f + 1, r + up);
                    break;
                }
                case KNIGHT:
                    for (const auto& k : KNIGHT_STEPS) add(f + k[0], r + k[1]);
                    break;
                case KING:
                    for (const auto& l : LINES) add(f + l[0], r + l[1]);
                    break;
                default: {
                    const int first = p->kind == ROOK ? 4 : 0;
                    const int last = p->kind == BISHOP ? 4 : 8;
                    for (int i = first; i < last; i++) {
                        int tf = f + LINES[i][0], tr = r + LINES[i][1];
                        while (on_board(tf, tr)) {
                            expected[tf][tr] += inc;
                            if (board[square_at(tf, tr + 1)] != &EMPTY_SQUARE) break;
                            tf += LINES[i][0];
                            tr += LINES[i][1];
                        }
                    }
                }
            }
        }
    }
}

// Checks attack_balance and pawn_files against a count from the board.
void check_attack_counting(const std::string& context) {
    int expected[8][8];
    expected_balance(expected);
    count_attacks();
    store_attack_balance();
    int files[2][8] = {};
    for (int f = 0; f < 8; f++) {
        for (int r = 0; r < 8; r++) {
            const Square s = square_at(f, r + 1);
            ASSERT_EQ(attack_balance[s], expected[f][r]) << context << " at " << square_name[s];
            const uint64_t bit = square_bit(s);
            ASSERT_EQ((eval_scratch.balance_above & bit) != 0, expected[f][r] > 0)
                << context << " " << s;
            ASSERT_EQ((eval_scratch.balance_below & bit) != 0, expected[f][r] < 0)
                << context << " " << s;
            const PieceRecord* p = board[s];
            if (p->kind == PAWN) files[p->color][f] |= 1 << r;
        }
    }
    for (int side : {WHITE, BLACK})
        for (int f = 0; f < 8; f++)
            ASSERT_EQ(eval_scratch.pawn_files[side][f], files[side][f]) << context;
}

TEST_F(EvalTest, AttackCountingCountsFirstBlockers) {
    // Bd3 stops at c2 (own pawn) and at g6 (enemy pawn); Ra1 and Qd1 stop at
    // each other.
    load("4k3/8/6p1/8/8/3B4/2P5/R2QK3 w - -");
    count_attacks();
    store_attack_balance();
    EXPECT_EQ(attack_balance[sq("c2")], 2);  // bishop and queen reach the blocker
    EXPECT_EQ(attack_balance[sq("g6")], 1);  // bishop
    EXPECT_EQ(attack_balance[sq("h7")], 0);  // no x-ray through g6
    EXPECT_EQ(attack_balance[sq("f5")], 0);  // bishop against the g6 pawn
    EXPECT_EQ(attack_balance[sq("b1")], 2);  // rook and queen
    EXPECT_EQ(attack_balance[sq("a1")], 1);  // the queen reaches the rook
    EXPECT_EQ(attack_balance[sq("a8")], 1);  // the rook's file to its end
    EXPECT_EQ(attack_balance[sq("h4")], 0);  // nobody
    check_attack_counting("blockers");
    // Sixteen attacks on d5: eight knights, two pawns, five sliders and the
    // king, which takes the counts into their highest bit.
    for (const char* crowd : {"7k/2N1N3/1NBKBN2/2R1R3/1NPQPN2/2N1N3/8/8 w - - 0 1",
                              "7k/2N1N3/1NBKBN2/2R1R3/1NPQPN2/2N1N3/8/8 b - - 0 1"}) {
        load(crowd);
        check_attack_counting(crowd);
        EXPECT_EQ(attack_balance[sq("d5")], side_to_move == WHITE ? 16 : -16);
    }
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
        load(fen);
        check_attack_counting(fen);
    }
}

// ---- few-man rules ----------------------------------------------------------

TEST_F(EvalTest, FewManRules) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"8/8/8/8/8/2K5/7R/k7 w - -", 1560 + 20000 - 4 + 64},
        {"8/8/8/8/8/2K5/7R/k7 b - -", -(1560 + 20000 - 4 + 64)},
        {"k7/8/8/8/8/8/8/Q6K b - -", -2940 - 64 + 14 - 20000},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 309},
        {"4k3/8/8/8/8/8/4P3/4K3 b - -", -309},
        {"4k3/4p3/8/8/8/8/8/4K3 b - -", 309},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", 300 + 192},
        {"4k3/8/8/8/8/8/8/4KN2 w - -", 1050},
        {"4k3/8/8/8/8/8/8/4KN2 b - -", -1050},
        {"4kb2/8/8/8/8/8/8/4K3 b - -", 1050},
        {"4kb2/8/8/8/8/8/8/4K3 w - -", -1050},
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
    };
    for (const Case& c : cases) {
        load(c.fen);
        const EvalHashEntry& entry =
            eval_hash[side_to_move][history_top->key.word0 & EVAL_HASH_MASK];
        const EvalHashEntry before = entry;
        EXPECT_EQ(evaluate(), c.score) << c.fen;
        // The few-man road leaves the hash alone.
        EXPECT_EQ(entry.check, before.check) << c.fen;
        EXPECT_EQ(entry.key_word1, before.key_word1) << c.fen;
    }
}

TEST_F(EvalTest, FewManRulesFailOnInconsistentCounts) {
    fatal_throws = true;
    for (int side : {WHITE, BLACK}) {
        load("4k3/8/8/8/8/8/8/4K3 w - -");
        piece_total[side] = 2;  // a man that none of the lists holds
        try {
            evaluate();
            ADD_FAILURE() << "no fatal check for side " << side;
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.line, side == side_to_move ? 2897UL : 2919UL);
        }
    }
    fatal_throws = false;
    load("4k3/8/8/8/8/8/8/4K3 w - -");
}

// ---- the full score and its hash --------------------------------------------

TEST_F(EvalTest, InitialPositionScoresZero) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(fresh_evaluate(), 0);
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(fresh_evaluate(), 0);
}

TEST_F(EvalTest, FullScoreIsMaterialPlusBothSidesTerms) {
    // White is a knight up; the parts are summed in the view of the side to move.
    for (const char* fen : {"r1bqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -",
                            "r1bqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"}) {
        load(fen);
        const int s = side_to_move, o = other_side;
        prepare_terms();
        const int pos = eval_pawn_structure(s) - eval_pawn_structure(o) + eval_pieces(s, o, 0) -
                        eval_pieces(o, s, 1);
        const int material = history_top->material[s] - history_top->material[o];
        EXPECT_EQ(material, s == WHITE ? 1050 : -1050);
        EXPECT_EQ(positional_score(), pos) << fen;
        EXPECT_EQ(fresh_evaluate(), material + pos) << fen;
    }
}

TEST_F(EvalTest, HashServesTheStoredPositionalPart) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
    load(fen);
    const int first = fresh_evaluate();
    EvalHashEntry& entry = eval_hash[WHITE][history_top->key.word0 & EVAL_HASH_MASK];
    EXPECT_EQ(eval_hash_score(entry), first);  // equal material: the stored part is the score
    EXPECT_TRUE(eval_hash_matches(entry, history_top->key));
    EXPECT_EQ(evaluate(), first);

    // A changed entry shows that the second evaluation reads the hash.
    eval_hash_store(entry, history_top->key, first + 1000);
    EXPECT_EQ(evaluate(), first + 1000);
    // Other castling rights: another key, so the entry does not serve it.
    const PositionKey with_rights = history_top->key;
    load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w Kkq -");
    EXPECT_FALSE(history_top->key.word0 == with_rights.word0 &&
                 history_top->key.word1 == with_rights.word1);
    EXPECT_EQ(evaluate(), first);
    // The other side to move has a table of its own.
    load(fen);
    forget_current();
    load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
    EXPECT_EQ(fresh_evaluate(), -first);
    load(fen);
    EXPECT_EQ(evaluate(), first);
}

// The packed entry keeps scores of both signs and compares every key bit
// that the index does not stand for.
TEST(EvalHashEntry, KeepsTheScoreAndComparesTheWholeKey) {
    const PositionKey key = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL};
    EvalHashEntry e{};
    for (int score : {-25000, -301, -1, 0, 1, 4095, 25000}) {
        eval_hash_store(e, key, score);
        EXPECT_EQ(eval_hash_score(e), score);
        EXPECT_TRUE(eval_hash_matches(e, key)) << score;
        for (const PositionKey& other : {PositionKey{key.word0 ^ (1ULL << 20), key.word1},
                                         PositionKey{key.word0 ^ (1ULL << 63), key.word1},
                                         PositionKey{key.word0, key.word1 ^ 1}}) {
            EXPECT_FALSE(eval_hash_matches(e, other)) << score;
        }
        eval_hash_clear(e);
        EXPECT_EQ(eval_hash_score(e), EVAL_HASH_EMPTY);
        EXPECT_FALSE(eval_hash_matches(e, key)) << score;
    }
}

// ---- symmetry over random games ---------------------------------------------

// FENs of every position of a pseudo-random legal game from `seed`.
std::vector<std::string> random_game(unsigned seed, int max_plies) {
    std::mt19937 rng(seed);
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    std::vector<std::string> fens = {position_fen()};
    for (int ply_count = 0; ply_count < max_plies; ply_count++) {
        gen_root_moves();
        if (root_count == 0) break;
        make_move(root_list[rng() % root_count].move);
        fens.push_back(position_fen());
    }
    return fens;
}

// The cached structures must be the scored ones, weak pawns included, both on
// a first look and when the placement comes back after other placements
// have taken cache slots.
TEST_F(EvalTest, CachedPawnStructuresEqualScoredOnes) {
    for (int pass = 0; pass < 2; pass++) {
        for (unsigned seed = 1; seed <= 60; seed++) {
            for (const std::string& fen : random_game(seed, 200)) {
                load(fen);
                const int s = side_to_move, o = other_side;
                count_attacks();
                const int scored = eval_pawn_structure(s) - eval_pawn_structure(o);
                uint64_t weak[2] = {};
                for (int side : {WHITE, BLACK}) {
                    for (const PieceRecord* r = piece_lists[side][PAWN]; r->kind != -1; r++) {
                        if (r->square != -1 && weak_pawn_flag[r->square])
                            weak[side] |= square_bit(r->square);
                    }
                }
                eval_scratch.weak_pawn_bits[WHITE] = eval_scratch.weak_pawn_bits[BLACK] =
                    ~uint64_t(0);
                ASSERT_EQ(pawn_structure_balance(s), scored) << fen << " pass " << pass;
                ASSERT_EQ(eval_scratch.weak_pawn_bits[WHITE], weak[WHITE]) << fen;
                ASSERT_EQ(eval_scratch.weak_pawn_bits[BLACK], weak[BLACK]) << fen;
            }
        }
    }
}

TEST_F(EvalTest, ScoresAreColourSymmetricOverRandomGames) {
    int positions = 0;
    for (unsigned seed = 1; seed <= 120; seed++) {
        for (const std::string& fen : random_game(seed, 160)) {
            load(fen);
            check_attack_counting(fen);
            const int score = fresh_evaluate();
            EXPECT_EQ(evaluate(), score) << fen;  // now from the hash
            // With the side to move in check, the swapped position cannot be set up.
            const bool swappable = !in_check();

            if (swappable) {
                load(position_fen(FenView::SIDE_SWAPPED));
                EXPECT_EQ(fresh_evaluate(), -score) << "side swapped: " << fen;
                load(fen);
            }
            load(position_fen(FenView::MIRRORED));
            EXPECT_EQ(fresh_evaluate(), score) << "mirrored: " << fen;
            if (swappable) {
                // The piece terms of a side do not depend on who is to move.
                const int white = pieces_score(WHITE), black = pieces_score(BLACK);
                load(position_fen(FenView::SIDE_SWAPPED));
                EXPECT_EQ(pieces_score(WHITE), white) << fen;
                EXPECT_EQ(pieces_score(BLACK), black) << fen;
            }
            positions++;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(positions, 10000);
}

}  // namespace
