#include "notation/notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "notation/input.h"
#include "position/make_move.h"
#include "support.h"

using namespace tarvik;
using support::coord_of;
using support::san_of;
using support::set_position;
using support::sq;

namespace {

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The root-list entry with this coordinate text, found without find_move.
MoveWord root_move(const std::string& coord) {
    // The list is rebuilt on each call because it belongs to one position. An index into root_list
    // taken before this call may name another move afterwards if the position has changed.
    gen_root_moves();
    for (int i = 0; i < root_count; i++) {
        if (coord_of(root_list[i].move) == coord) return root_list[i].move;
    }
    // ADD_FAILURE records the failure and carries on. FAIL could not stand here, because it
    // returns without a value and this function must return a MoveWord.
    ADD_FAILURE() << "no legal move " << coord;
    return MOVE_NONE;
}

// Each text is looked up in the position that the moves before it have produced. The moves are not
// taken back, so they stay on the history for the repetition cases of print_pv.
void play(const std::vector<std::string>& coords) {
    for (const std::string& c : coords) make_move(root_move(c));
}

// The key is held as a copy and the two stack tops as addresses. A balanced make and unmake
// restores the addresses even if the entry's contents were damaged, so both have to be compared.
struct KeySnapshot {
    PositionKey key;
    HistoryEntry* top;
    MoveWord* stack_top;
    int side;
};

KeySnapshot snapshot() {
    return {history_top->key, history_top, move_stack_top, side_to_move};
}

void expect_unchanged(const KeySnapshot& s) {
    EXPECT_EQ(history_top, s.top);
    EXPECT_EQ(history_top->key.word0, s.key.word0);
    EXPECT_EQ(history_top->key.word1, s.key.word1);
    EXPECT_EQ(move_stack_top, s.stack_top);
    EXPECT_EQ(side_to_move, s.side);
}

// ---- move_to_san ---------------------------------------------------------

TEST(MoveToSan, IllegalMoveGivesQuestionMarksAndLeavesEverythingAsItWas) {
    // The e7 pawn is pinned by the rook on e1.
    set_position("4k3/4p3/3B4/8/8/8/8/4RK2 b - - 0 1");
    // Built by hand because an illegal move is not in the root list, where root_move could find
    // it.
    const MoveWord pinned = make_move_word(sq("e7"), sq("d6"), MOVE_CAPTURE);
    // Generation must happen above the current top, as in the middle of a search.
    move_stack_top = move_stack + 100;
    // Marks the 100 words below the raised top. The loop at the end of the test finds any of them
    // that move generation has overwritten.
    for (MoveWord* m = move_stack; m < move_stack_top; m++) *m = 0xabcd;
    const KeySnapshot before = snapshot();
    EXPECT_EQ(san_of(pinned), "??");
    EXPECT_EQ(coord_of(pinned), "e7d6");
    // A legal move from the same raised stack must still get its normal text, right after the
    // illegal one was refused.
    EXPECT_EQ(san_of(make_move_word(sq("e8"), sq("d8"), MOVE_QUIET)), "Kd8");
    expect_unchanged(before);
    for (MoveWord* m = move_stack; m < move_stack_top; m++) ASSERT_EQ(*m, 0xabcdu);
}

TEST(MoveToSan, FormsOfEveryKindOfMove) {
    struct Case {
        const char* fen;
        const char* coord;
        const char* san;
    };
    // The file is preferred as disambiguation, then the rank, then both. With knights on b1, b3
    // and f3 that all reach d2, f3 has a file of its own and gives Nfd2. The b1 knight shares its
    // file with b3 but has its own rank, giving N1d2. The b3 knight shares its file with b1 and
    // its rank with f3, so it needs Nb3d2.
    const Case cases[] = {
        {INITIAL, "e2e4", "e4"},
        {INITIAL, "g1f3", "Nf3"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "exd3"},
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", "o-o-o", "O-O-O+"},
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", "o-o", "O-O"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7d8Q", "cxd8=Q"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8N", "c8=N"},
        {"7k/5P2/6K1/8/8/8/8/8 w - - 0 1", "f7f8Q", "f8=Q#"},
        {"7k/5P2/6K1/8/8/8/8/8 w - - 0 1", "f7f8B", "f8=B"},
        {"6rk/6pp/7N/8/8/8/8/6K1 w - - 0 1", "h6f7", "Nf7#"},
        {"6rk/6pp/7N/8/8/8/8/6K1 w - - 0 1", "h6g8", "Nxg8"},
        // Stalemate gets no mark.
        {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6f7", "Qf7"},
        // One rival on another file, on the same file; a pinned one is none.
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
        {"7k/8/8/R7/8/8/8/R6K w - - 0 1", "a1a3", "R1a3"},
        {"4kr2/8/8/8/8/1N3N2/8/5K2 w - - 0 1", "b3d2", "Nd2"},
        // Two and three rivals.
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b3d2", "Nb3d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
        {"1k6/8/8/8/4Q2Q/8/K7/4r2Q w - - 0 1", "h4e1", "Qh4xe1"},
        {"1k6/8/8/8/4Q2Q/8/K7/4r2Q w - - 0 1", "e4e1", "Qexe1"},
        {"1k6/8/8/8/4Q2Q/8/K7/4r2Q w - - 0 1", "h1e1", "Q1xe1"},
        // The king never carries a disambiguation.
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", "Kxd2"},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(san_of(root_move(c.coord)), c.san) << c.fen << " " << c.coord;
    }
}

// ---- find_move -----------------------------------------------------------

// Positions with disambiguation, promotions, castling, en passant and marks.
const char* const RICH_POSITIONS[] = {
    INITIAL,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1",
    "1k6/8/8/8/4Q2Q/8/K7/4r2Q w - - 0 1",
    "1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1",
    "7k/5P2/6K1/8/8/8/8/8 w - - 0 1",
    "3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
};

TEST(FindMove, EveryLegalMoveIsFoundFromItsSanAndFromItsCoordinates) {
    for (const char* fen : RICH_POSITIONS) {
        set_position(fen);
        gen_root_moves();
        // Without this an empty move list would skip the loop and the test would pass having
        // checked nothing.
        ASSERT_GT(root_count, 0) << fen;
        for (int i = 0; i < root_count; i++) {
            const std::string san = san_of(root_list[i].move);
            const std::string coord = coord_of(root_list[i].move);
            // Taken after san_of and coord_of have run, so a difference found below comes from
            // find_move.
            const KeySnapshot before = snapshot();
            // The same index is demanded, not just some match. Since a beginning of a text also
            // matches, O-O fits O-O-O too, and this holds only while short castling stands earlier
            // in the list.
            EXPECT_EQ(find_move(san.c_str(), 0), i) << fen << " " << san;
            EXPECT_EQ(find_move(coord.c_str(), 0), i) << fen << " " << coord;
            expect_unchanged(before);
        }
    }
}

TEST(FindMove, PrefixesAndMisses) {
    struct Case {
        const char* fen;
        const char* text;
        const char* found;  // coordinate text of the entry found, or nullptr
    };
    // Typed text matches when it is the beginning of an entry's SAN or coordinate text, and the
    // first such entry wins. So e2 finds e2e3, which stands before e2e4, and empty text finds the
    // first entry, a2a3. Text longer than the entry misses: Nf3+ fails in the initial position,
    // where the knight gives no check.
    const Case cases[] = {
        {INITIAL, "e4", "e2e4"},
        {INITIAL, "e2e4", "e2e4"},
        {INITIAL, "e2", "e2e3"},
        {INITIAL, "e2e", "e2e3"},
        {INITIAL, "", "a2a3"},
        {INITIAL, "N", "b1a3"},
        {INITIAL, "Nf3+", nullptr},
        {INITIAL, "nf3", nullptr},
        {INITIAL, "e2e4e", nullptr},
        // The mark is not needed: Nf3 finds Nf3+.
        {"8/8/8/4k3/8/8/8/K5N1 w - - 0 1", "Nf3", "g1f3"},
        {"8/8/8/4k3/8/8/8/K5N1 w - - 0 1", "Nf3+", "g1f3"},
        // Short castling comes first; with it barred, O-O finds the long one.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "o-o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o", "o-o"},
        {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", "O-O", "o-o-o"},
        {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", "O-O-O", "o-o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1", "O-O", "o-o-o"},
        {"r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1", "O-O-O", nullptr},
        // Promotion letters are capitals; the queen comes first.
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8", "c7c8Q"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c8=R", "c7c8R"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "cxb8=N", "c7b8N"},
        // The standard forms, whole, once the engine's own found nothing: a
        // lower-case promotion letter, the king's two-square castling move.
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8q", "c7c8Q"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8r", "c7c8R"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7b8n", "c7b8N"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7d8b", "c7d8B"},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8k", nullptr},
        {"1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1", "c7c8qq", nullptr},
        {"8/8/8/8/8/8/2p5/K3k3 b - - 0 1", "c2c1n", "c2c1N"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "o-o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e8g8", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "o-o-o"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kkq - 0 1", "e1g1", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1", "e1g1", nullptr},
        // A king that walks two squares without castling rights finds nothing.
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", nullptr},
        // Words the engine's own forms match keep their meaning.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "e1f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o", "o-o"},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        gen_root_moves();
        const int i = find_move(c.text, 0);
        if (c.found == nullptr) {
            EXPECT_EQ(i, -1) << c.fen << " '" << c.text << "'";
        } else {
            // ASSERT leaves the test on a miss, so root_list is not read at index -1 below.
            ASSERT_GE(i, 0) << c.fen << " '" << c.text << "'";
            EXPECT_EQ(coord_of(root_list[i].move), c.found) << c.fen << " '" << c.text << "'";
        }
    }
}

// Returns what find_move printed and hands its index back through result. The position and list
// are prepared before the capture starts, so their output could not mix with it.
std::string find_output(const char* fen, const char* text, int verbose, int& result) {
    set_position(fen);
    gen_root_moves();
    testing::internal::CaptureStdout();
    result = find_move(text, verbose);
    return testing::internal::GetCapturedStdout();
}

TEST(FindMove, VerboseMissListsTheMovesNineToALine) {
    int result;
    // Each move is right-aligned in eight columns. The 20 opening moves fill two lines of nine and
    // leave two for the last.
    EXPECT_EQ(find_output(INITIAL, "Ke2", 1, result),
              "move Ke2\n"
              "      a3      a4      b3      b4      c3      c4      d3      d4      e3\n"
              "      e4      f3      f4      g3      g4      h3      h4     Na3     Nc3\n"
              "     Nf3     Nh3\n");
    EXPECT_EQ(result, -1);
    // Exactly nine moves: one full line, no empty one behind it.
    EXPECT_EQ(find_output("k7/8/8/8/3K4/P7/8/8 w - - 0 1", "x", 1, result),
              "move x\n"
              "      a4     Kc5     Kd5     Ke5     Kc4     Ke4     Kc3     Kd3     Ke3\n");
    // Quiet without verbose, and on a match.
    EXPECT_EQ(find_output(INITIAL, "Ke2", 0, result), "");
    EXPECT_EQ(find_output(INITIAL, "e4", 1, result), "");
    // The pawns on the a to d files take indices 0 to 7 with two moves each, e3 is 8 and e4 is 9.
    EXPECT_EQ(result, 9);
}

// ---- print_pv ------------------------------------------------------------

struct PvCase {
    const char* name;
    std::vector<std::string> played;  // game moves made before the line
    std::vector<std::string> line;    // coordinate texts, the first is `move`
    const char* output;
};

// Builds the line's MoveWords by playing it through; stops at an illegal one.
std::vector<MoveWord> line_words(const std::vector<std::string>& line) {
    std::vector<MoveWord> words;
    for (const std::string& c : line) {
        const MoveWord m = root_move(c);
        words.push_back(m);
        make_move(m);
    }
    for (size_t i = 0; i < line.size(); i++) unmake_move();
    // print_pv receives a bare pointer with no length, so the list needs this end mark. It also
    // keeps &words[1] valid for a line of one move.
    words.push_back(MOVE_NONE);
    return words;
}

TEST(PrintPv, PrintsTheLineAndStopsAfterTheMoveFromARepeatedPosition) {
    const PvCase cases[] = {
        {"plain line", {}, {"e2e4", "e7e5", "g1f3", "b8c6"}, " e4 e5 Nf3 Nc6"},
        {"repeated in the line",
         {},
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"},
         " Nf3 Nf6 Ng1 Ng8 Nf3"},
        // A position of the game before the line is a draw only where it
        // stood twice.
        {"once in the game",
         {"g1f3", "g8f6"},
         {"f3g1", "f6g8", "g1f3", "g8f6"},
         " Ng1 Ng8 Nf3 Nf6"},
        {"twice in the game",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"},
         {"f3g1", "f6g8", "g1f3", "g8f6"},
         " Ng1 Ng8 Nf3"},
        {"starts from a position once in the game",
         {"g1f3", "g8f6", "f3g1", "f6g8"},
         {"g1f3", "g8f6"},
         " Nf3 Nf6"},
        {"starts from a position twice in the game",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
         {"g1f3", "g8f6"},
         " Nf3"},
    };
    for (const PvCase& c : cases) {
        set_position(INITIAL);
        play(c.played);
        const std::vector<MoveWord> words = line_words(c.line);
        const KeySnapshot before = snapshot();
        testing::internal::CaptureStdout();
        print_pv(words[0], &words[1]);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.name;
        expect_unchanged(before);
    }
}

TEST(PrintPv, AMoveThatLeavesItsKingInCheckEndsTheLineWithAHashFault) {
    // After Kg1 the e7 pawn is pinned; exd6 would open the file to the rook.
    set_position("4k3/4p3/3B4/8/8/8/8/4RK2 w - - 0 1");
    // The capture is illegal once White has played Kg1, so the words are written by hand. The king
    // move behind it must not appear in the output, which shows that printing ends at the fault.
    const MoveWord line[] = {make_move_word(sq("e7"), sq("d6"), MOVE_CAPTURE),
                             make_move_word(sq("g1"), sq("h1"), MOVE_QUIET), MOVE_NONE};
    // Looked up before the snapshot and the capture, so that generating the root list affects
    // neither.
    const MoveWord first = root_move("f1g1");
    const KeySnapshot before = snapshot();
    testing::internal::CaptureStdout();
    print_pv(first, line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Kg1 ??hash fault, check!\nwhite e7d6\n");
    // Stopping early must still take back the moves already made, including Kg1.
    expect_unchanged(before);
}

}  // namespace
