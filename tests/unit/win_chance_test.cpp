// The win-chance model and the review's judgements against the table of
// cases that the page's tests read too, and the model's own shape.
#include "eval/win_chance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support.h"

using namespace tarvik;

namespace {

Judgement judgement_named(const std::string& name) {
    if (name == "inaccuracy") return Judgement::INACCURACY;
    if (name == "mistake") return Judgement::MISTAKE;
    if (name == "blunder") return Judgement::BLUNDER;
    EXPECT_EQ(name, "none");
    return Judgement::NONE;
}

TEST(WinChance, TheSharedCasesHold) {
    std::ifstream in(TARVIK_TEST_SOURCE_DIR "/tests/data/review_cases.txt");
    ASSERT_TRUE(in);
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        cases++;
        if (kind == "wdl") {
            int cp, material, win, draw, loss;
            words >> cp >> material >> win >> draw >> loss;
            const Wdl w = wdl_of(cp, material);
            EXPECT_EQ(w.win, win) << line;
            EXPECT_EQ(w.draw, draw) << line;
            EXPECT_EQ(w.loss, loss) << line;
        } else if (kind == "judgement") {
            double drop;
            std::string name;
            words >> drop >> name;
            EXPECT_EQ(judge_drop(drop), judgement_named(name)) << line;
        } else if (kind == "move") {
            int cp_before, m_before, cp_after, m_after;
            std::string name;
            words >> cp_before >> m_before >> cp_after >> m_after >> name;
            const double drop = drop_of(wdl_of(cp_before, m_before), wdl_of(cp_after, m_after));
            EXPECT_EQ(judge_drop(drop), judgement_named(name)) << line;
        } else if (kind == "accuracy") {
            double drop, percent;
            words >> drop >> percent;
            EXPECT_NEAR(move_accuracy(drop), percent, 0.005) << line;
        } else {
            ADD_FAILURE() << "unknown case " << line;
        }
        EXPECT_FALSE(words.fail()) << line;
    }
    EXPECT_GT(cases, 0);
}

TEST(WinChance, ChancesSumToAThousandRiseWithTheScoreAndMirror) {
    for (const int material : {0, 17, 40, 78, 100}) {
        Wdl previous = wdl_of(-WDL_MATE_CP, material);
        EXPECT_EQ(previous.loss, 1000) << material;
        for (int cp = -2000; cp <= 2000; cp += 25) {
            const Wdl w = wdl_of(cp, material);
            EXPECT_EQ(w.win + w.draw + w.loss, 1000) << cp << " " << material;
            EXPECT_GE(w.draw, 0) << cp << " " << material;
            EXPECT_GE(w.win, previous.win) << cp << " " << material;
            EXPECT_LE(w.loss, previous.loss) << cp << " " << material;
            const Wdl mirror = wdl_of(-cp, material);
            EXPECT_EQ(w.win, mirror.loss) << cp << " " << material;
            previous = w;
        }
        EXPECT_EQ(wdl_of(WDL_MATE_CP, material).win, 1000) << material;
    }
}

TEST(WinChance, BoardMaterialCountsBothSidesPieces) {
    for (const auto& [fen, material] : {
             std::pair{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", 78},
             std::pair{"4k3/8/8/8/8/8/8/4K3 w - - 0 1 ", 0},
             std::pair{"4k3/1p6/8/8/8/8/2N5/QR2K3 b - - 0 1 ", 18},
         }) {
        support::set_up(fen);
        EXPECT_EQ(board_material(), material) << fen;
    }
}

}  // namespace
