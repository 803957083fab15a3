// The levels' mechanics: the strength falls with the Elo, and the choice
// among the lines repeats for a seed and gives away no more than the spread.
#include "search/level.h"

#include <gtest/gtest.h>

#include <vector>

#include "movegen/movegen.h"
#include "search/think.h"
#include "support.h"

using namespace tarvik;

namespace {

TEST(Level, EveryStepDownSearchesLessAndMayGiveAwayMore) {
    Strength above = strength_for_elo(LEVEL_ELO_FULL - 1);
    for (int elo = LEVEL_ELO_FULL - 26; elo >= LEVEL_ELO_LOWEST; elo -= 25) {
        const Strength s = strength_for_elo(elo);
        EXPECT_GE(s.lines, above.lines) << elo;
        EXPECT_LE(s.nodes, above.nodes) << elo;
        EXPECT_LE(s.depth, above.depth) << elo;
        EXPECT_GE(s.spread, above.spread) << elo;
        EXPECT_GE(s.lines, 2) << elo;
        EXPECT_LE(s.lines, MOST_LINES) << elo;
        EXPECT_GE(s.depth, 1) << elo;
        above = s;
    }
    const Strength top = strength_for_elo(LEVEL_ELO_FULL - 1);
    const Strength bottom = strength_for_elo(LEVEL_ELO_LOWEST);
    EXPECT_GT(bottom.spread, 10 * top.spread);
    EXPECT_LT(bottom.nodes * 100, top.nodes);
    // Below a queen: the lowest level does not give one away by choice.
    EXPECT_LT(bottom.spread, 3 * 900);
}

TEST(Level, SkillLevelSpansTheScale) {
    EXPECT_EQ(skill_level_elo(0), LEVEL_ELO_LOWEST);
    EXPECT_EQ(skill_level_elo(SKILL_LEVEL_FULL), LEVEL_ELO_FULL);
    for (int k = 1; k <= SKILL_LEVEL_FULL; k++)
        EXPECT_GT(skill_level_elo(k), skill_level_elo(k - 1));
}

// Lines of the given scores, best first, as think leaves them.
void set_lines(const std::vector<int>& scores) {
    root_count = line_count = int(scores.size());
    for (int k = 0; k < line_count; k++) {
        root_list[k].score = scores[k];
        line_entries[k] = k;
    }
    root_best = 0;
}

std::vector<int> choices(uint64_t seed, const Strength& s, int n) {
    seed_choices(seed);
    std::vector<int> out;
    for (int i = 0; i < n; i++) out.push_back(choose_line(s));
    return out;
}

TEST(Level, ChoicesRepeatForASeedAndStayWithinTheSpread) {
    support::ensure_started();
    const std::vector<int> scores = {300, 290, 200, 100, -500};
    set_lines(scores);
    const Strength s = strength_for_elo(LEVEL_ELO_LOWEST);
    const std::vector<int> a = choices(7, s, 200);
    EXPECT_EQ(choices(7, s, 200), a);
    EXPECT_NE(choices(8, s, 200), a);
    int others = 0;
    for (const int entry : a) {
        EXPECT_GE(scores[entry] + s.spread, scores[0]);
        others += entry != 0;
    }
    EXPECT_GT(others, 0);
    // A small spread keeps the best line where the others are well behind.
    const Strength strong = strength_for_elo(LEVEL_ELO_FULL - 1);
    for (const int entry : choices(7, strong, 200)) EXPECT_EQ(entry, 0);
}

TEST(Level, TheLowerTheLevelTheMoreItsChoicesGiveAway) {
    support::ensure_started();
    // Lines a sixth of a pawn apart.
    set_lines({300, 250, 200, 150, 100, 50, 0});
    double above = -1;
    for (const int elo : {1650, 1350, 1050, 750, LEVEL_ELO_LOWEST}) {
        const Strength s = strength_for_elo(elo);
        double given = 0;
        for (const int entry : choices(11, s, 2000)) given += 300 - root_list[entry].score;
        EXPECT_GT(given, above) << elo;
        above = given;
    }
    EXPECT_GT(above, 0);
}

}  // namespace
