// Square tables, direction lists, sentinels and the repetition walk.
#include "position/board.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/make_move.h"
#include "support.h"

using namespace tarvik;

namespace {

class BoardTest : public support::EngineTest {};

TEST_F(BoardTest, SquareTablesNameEveryPlayableSquareAndOnlyThose) {
    std::vector<int> playable(BOARD_SIZE, 0);
    for (int rank = 1; rank <= 8; rank++) {
        for (int file = 0; file < 8; file++) {
            const Square s = 12 * (10 - rank) + 2 + file;
            playable[s] = 1;
            const std::string name = {char('a' + file), char('0' + rank)};
            EXPECT_EQ(rank_of[s], rank - 1) << name;
            EXPECT_EQ(file_of[s], file) << name;
            EXPECT_EQ(square_name[s], name);
        }
    }
    for (int s = 0; s < BOARD_SIZE; s++) {
        if (playable[s]) continue;
        EXPECT_EQ(rank_of[s], -1) << s;
        EXPECT_EQ(file_of[s], -1) << s;
        EXPECT_STREQ(square_name[s], "??") << s;
    }
    EXPECT_EQ(rank_of[26], 7);
    EXPECT_EQ(file_of[26], 0);
    EXPECT_EQ(rank_of[117], 0);
    EXPECT_EQ(file_of[117], 7);
    for (int i = 0; i < 64; i++) EXPECT_EQ(SQUARE_OF_INDEX[i], 26 + 12 * (i / 8) + i % 8);
}

TEST_F(BoardTest, EveryStepFromAPlayableSquareStaysInsideTheMailbox) {
    support::set_up("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        for (int side = WHITE; side <= BLACK; side++) {
            for (int kind = PAWN; kind <= KING; kind++) {
                for (const int* d = DIRECTIONS[side][kind]; *d; d++) {
                    EXPECT_GE(s + *d, 0);
                    EXPECT_LT(s + *d, BOARD_SIZE);
                    // A slider's ray ends on the border.
                    Square t = s + *d;
                    while (file_of[t] != -1) t += *d;
                    EXPECT_EQ(board[t], &OFF_BOARD);
                }
            }
        }
    }
}

TEST_F(BoardTest, BlackStepListsAreWhitesReversedExceptThePawns) {
    for (int kind = KNIGHT; kind <= KING; kind++) {
        std::vector<int> white, black;
        for (const int* d = DIRECTIONS[WHITE][kind]; *d; d++) white.push_back(*d);
        for (const int* d = DIRECTIONS[BLACK][kind]; *d; d++) black.insert(black.begin(), *d);
        EXPECT_EQ(white, black) << kind;
    }
    EXPECT_EQ(std::vector<int>(DIRECTIONS[WHITE][PAWN], DIRECTIONS[WHITE][PAWN] + 4),
              (std::vector<int>{-12, -13, -11, 0}));
    EXPECT_EQ(std::vector<int>(DIRECTIONS[BLACK][PAWN], DIRECTIONS[BLACK][PAWN] + 4),
              (std::vector<int>{12, 11, 13, 0}));
}

TEST_F(BoardTest, SentinelsBelongToNeitherSideAndBlockCastling) {
    support::set_up("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (const PieceRecord* r : {&EMPTY_SQUARE, &OFF_BOARD}) {
        EXPECT_NE(r->color, WHITE);
        EXPECT_NE(r->color, BLACK);
        EXPECT_EQ(r->kind, -1);
        EXPECT_EQ(r->square, -1);
        EXPECT_EQ(r->moved, 1);
        EXPECT_EQ(r->has_captured, 0);
        EXPECT_EQ(r->keys, nullptr);
    }
    EXPECT_EQ(EMPTY_SQUARE.color, 2);
    EXPECT_EQ(OFF_BOARD.color, 3);
    EXPECT_EQ(board[SQ_A1], &EMPTY_SQUARE);
    EXPECT_EQ(board[0], &OFF_BOARD);
}

// Counts of the repetition walk after a line of moves from a set-up position.
struct RepetitionCase {
    const char* fen;
    std::vector<std::string> moves;
    int repetitions;
};

void PrintTo(const RepetitionCase& c, std::ostream* os) {
    *os << c.fen << " then " << testing::PrintToString(c.moves);
}

class RepetitionWalk : public BoardTest, public ::testing::WithParamInterface<RepetitionCase> {};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KINGS = "7k/8/8/8/8/8/8/K7 w - - 0 1";

TEST_P(RepetitionWalk, CountsEarlierPositionsWithTheSameKeyAndSideToMove) {
    const RepetitionCase& c = GetParam();
    support::set_up(c.fen);
    support::play(c.moves);
    EXPECT_EQ(count_repetitions(99), c.repetitions);
    EXPECT_EQ(is_repetition(), c.repetitions > 0);
    if (c.repetitions > 1) {
        EXPECT_EQ(count_repetitions(1), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RepetitionWalk,
    ::testing::Values(
        // Back to the set-up position itself, then once more.
        RepetitionCase{START, {"g1f3", "g8f6", "f3g1", "f6g8"}, 1},
        RepetitionCase{START, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, 2},
        RepetitionCase{START, {"e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8"}, 1},
        // A pawn move breaks the run; the same pieces after it are new.
        RepetitionCase{START, {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4"}, 0},
        RepetitionCase{START, {"g1f3", "e7e5", "f3g1", "e8e7", "g1f3", "e7e8", "f3g1"}, 0},
        RepetitionCase{START, {"g1f3", "g8f6"}, 0},
        // The walk reaches back to the position a capture led to, not past it.
        RepetitionCase{"4k3/8/8/8/8/8/r7/R3K3 w - - 0 1",
                       {"a1a2", "e8d8", "e1d1", "d8e8", "d1e1", "e8d8", "e1d1", "d8e8", "d1e1"},
                       2},
        // The white king walks a triangle: after five plies the pieces stand
        // as at the start, but with Black to move, and that is no repetition.
        RepetitionCase{KINGS, {"a1b1", "h8g8", "b1a2", "g8h8", "a2a1"}, 0},
        RepetitionCase{
            KINGS, {"a1b1", "h8g8", "b1a2", "g8h8", "a2a1", "h8g8", "a1b1", "g8h8", "b1a1"}, 1}));

TEST_F(BoardTest, TheTriangleReachesTheStartKeyWithTheOtherSideToMove) {
    support::set_up(KINGS);
    const PositionKey start = history_top->key;
    support::play({"a1b1", "h8g8", "b1a2", "g8h8", "a2a1"});
    EXPECT_EQ(history_top->key.word0, start.word0);
    EXPECT_EQ(history_top->key.word1, start.word1);
    EXPECT_EQ(count_repetitions(99), 0);
}

TEST_F(BoardTest, TheWalkStopsAtANullMove) {
    support::set_up(START);
    support::play({"g1f3"});
    make_move(MOVE_NULL);
    support::play({"f3g1"});
    make_move(MOVE_NULL);
    EXPECT_EQ(history_top->key.word0, history_base->key.word0);
    EXPECT_EQ(history_top->key.word1, history_base->key.word1);
    EXPECT_EQ(count_repetitions(99), 0);
}

}  // namespace
