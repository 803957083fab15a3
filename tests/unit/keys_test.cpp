// The key generator's draws, the key tables and the keys of positions.
#include "position/keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "support.h"

using namespace tarvik;

namespace {

class KeysTest : public support::EngineTest {};

// The generator written as the recurrence x[n] = x[n-55] + x[n-24] over the
// seeds taken in reverse, the form in which its lags are usually given.
std::vector<uint64_t> reference_draws(int count) {
    std::vector<uint64_t> x;
    for (int i = 54; i >= 0; i--) x.push_back(KEY_SEEDS[i]);
    for (int n = 0; n < count; n++) x.push_back(x[x.size() - 55] + x[x.size() - 24]);
    return std::vector<uint64_t>(x.begin() + 55, x.end());
}

TEST_F(KeysTest, KeyTablesHoldThe1792DrawsInTheirOrder) {
    const std::vector<uint64_t> draws = reference_draws(1792);
    size_t n = 0;
    for (int table = 0; table < 12; table++) {
        for (int i = 0; i < 64; i++) {
            const Square s = SQUARE_OF_INDEX[i];
            ASSERT_EQ(piece_keys[table][s].word0, draws[n++]) << table << " " << s;
            ASSERT_EQ(piece_keys[table][s].word1, draws[n++]) << table << " " << s;
        }
    }
    for (int i = 0; i < 64; i++) {
        const Square s = SQUARE_OF_INDEX[i];
        ASSERT_EQ(ep_keys[s].word0, draws[n++]) << s;
        ASSERT_EQ(ep_keys[s].word1, draws[n++]) << s;
        ASSERT_EQ(castle_keys[s].word0, draws[n++]) << s;
        ASSERT_EQ(castle_keys[s].word1, draws[n++]) << s;
    }
    EXPECT_EQ(n, 1792u);
}

TEST_F(KeysTest, FirstDrawsAreSumsOfSeedsAndTheLastIsCastleKeyH1) {
    const PositionKey& first = piece_keys[WHITE * 6 + PAWN][SQ_A8];
    EXPECT_EQ(first.word0, 0x8eaf6d15ull + 0x74eba4aaull);
    EXPECT_EQ(first.word1, KEY_SEEDS[53] + KEY_SEEDS[22]);
    EXPECT_EQ(castle_keys[SQ_H1].word1, reference_draws(1792).back());
    // The state grows from 32-bit seeds by addition only.
    EXPECT_LT(first.word0, 1ull << 33);
}

PositionKey xor_of(std::initializer_list<PositionKey> keys) {
    PositionKey k = {0, 0};
    for (const PositionKey& x : keys) {
        k.word0 ^= x.word0;
        k.word1 ^= x.word1;
    }
    return k;
}

void expect_key_difference(const PositionKey& expected) {
    EXPECT_EQ(history_top->key.word0 ^ history_top->ps_key.word0, expected.word0);
    EXPECT_EQ(history_top->key.word1 ^ history_top->ps_key.word1, expected.word1);
}

TEST_F(KeysTest, InitialKeyDiffersFromItsPsKeyByTheFourCastlingComponents) {
    support::set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    expect_key_difference(
        xor_of({castle_keys[SQ_H1], castle_keys[SQ_A1], castle_keys[SQ_H8], castle_keys[SQ_A8]}));
    support::set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    expect_key_difference({0, 0});
    support::set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1");
    expect_key_difference(xor_of({castle_keys[SQ_H1], castle_keys[SQ_A8]}));
}

TEST_F(KeysTest, EnPassantComponentsComeFromThePawnsBesideTheDoubleStep) {
    // No black pawn beside e4: no component.
    support::set_up("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - e3 0 1");
    EXPECT_EQ(ep_square, 78);
    expect_key_difference({0, 0});
    // White pawns on d5 and f5 beside e5: two.
    support::set_up("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
    expect_key_difference(xor_of({ep_keys[square_at(3, 5)], ep_keys[square_at(5, 5)]}));
    // One on d5 only.
    support::set_up("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    expect_key_difference(ep_keys[square_at(3, 5)]);
    // A black pawn beside the black pawn is no capturer.
    support::set_up("4k3/8/8/3pp3/8/8/8/4K3 w - e6 0 1");
    expect_key_difference({0, 0});
}

// Keys reached by moves equal the keys of the same position set up from FEN.
struct KeyCase {
    const char* start;
    std::vector<std::string> moves;
    const char* fen;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.start << " then " << testing::PrintToString(c.moves);
}

class KeysByMoves : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_P(KeysByMoves, EqualTheKeysSetUpFromFen) {
    const KeyCase& c = GetParam();
    support::set_up(c.start);
    support::play(c.moves);
    const HistoryEntry reached = *history_top;
    load_fen(c.fen);
    EXPECT_EQ(reached.key.word0, history_top->key.word0);
    EXPECT_EQ(reached.key.word1, history_top->key.word1);
    EXPECT_EQ(reached.ps_key.word0, history_top->ps_key.word0);
    EXPECT_EQ(reached.ps_key.word1, history_top->ps_key.word1);
    EXPECT_EQ(reached.material[WHITE], history_top->material[WHITE]);
    EXPECT_EQ(reached.material[BLACK], history_top->material[BLACK]);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeysByMoves,
    ::testing::Values(
        KeyCase{START, {"e2e4"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        KeyCase{START,
                {"e2e4", "d7d5", "e4e5", "f7f5"},
                "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
        KeyCase{START,
                {"d2d4", "h7h6", "d4d5", "h6h5", "f2f4", "h5h4", "f4f5", "e7e5"},
                "rnbqkbnr/pppp1pp1/8/3PpP2/7p/8/PPP1P1PP/RNBQKBNR w KQkq e6 0 5"},
        KeyCase{START,
                {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "o-o"},
                "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 4"},
        KeyCase{START,
                {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7", "o-o-o", "o-o-o"},
                "2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/2KR1BNR w - - 0 6"},
        KeyCase{START,
                {"h2h4", "a7a5", "h1h3", "a8a6", "h3h1", "a6a8"},
                "rnbqkbnr/1ppppppp/8/p7/7P/8/PPPPPPP1/RNBQKBNR w Qk - 0 4"},
        KeyCase{START,
                {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "e7e8"},
                "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 4"},
        KeyCase{START,
                {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5"},
                "rnb1kbnr/ppp1pppp/8/q7/8/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 4"},
        KeyCase{"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
                {"e5f6"},
                "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        KeyCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", {"b7b8Q"}, "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        KeyCase{"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", {"b7a8N"}, "N3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        KeyCase{"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1",
                {"g2h1R", "e1e2"},
                "4k3/8/8/8/8/8/4K3/7r b - - 0 2"}));

}  // namespace
