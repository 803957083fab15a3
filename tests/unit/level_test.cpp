// The levels' mechanics: the strength falls with the Elo, and the choice
// among the lines repeats for a seed and gives away no more than the spread.
#include "search/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "movegen/movegen.h"
#include "search/bench.h"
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

// The choices among lines of `scores` from `seed`, n times over.
std::vector<int> choices(uint64_t seed, const std::vector<int>& scores, const Strength& s, int n) {
    uint64_t sequence = seed;
    std::vector<int> out;
    const int count = std::min(int(scores.size()), s.lines);
    for (int i = 0; i < n; i++)
        out.push_back(choose_line(scores.data(), count, s.spread, sequence));
    return out;
}

TEST(Level, ChoicesRepeatForASeedAndStayWithinTheSpread) {
    const std::vector<int> scores = {300, 290, 200, 100, -500};
    const Strength s = strength_for_elo(LEVEL_ELO_LOWEST);
    const std::vector<int> a = choices(7, scores, s, 200);
    EXPECT_EQ(choices(7, scores, s, 200), a);
    EXPECT_NE(choices(8, scores, s, 200), a);
    int others = 0;
    for (const int k : a) {
        EXPECT_GE(scores[k] + s.spread, scores[0]);
        others += k != 0;
    }
    EXPECT_GT(others, 0);
    // A small spread keeps the best line where the others are well behind.
    const Strength strong = strength_for_elo(LEVEL_ELO_FULL - 1);
    for (const int k : choices(7, scores, strong, 200)) EXPECT_EQ(k, 0);
    // One line leaves no choice, however wide the spread.
    for (const int k : choices(7, {-500}, s, 20)) EXPECT_EQ(k, 0);
}

TEST(Level, TheLowerTheLevelTheMoreItsChoicesGiveAway) {
    // Lines a sixth of a pawn apart.
    const std::vector<int> scores = {300, 250, 200, 150, 100, 50, 0};
    double above = -1;
    for (const int elo : {1650, 1350, 1050, 750, LEVEL_ELO_LOWEST}) {
        const Strength s = strength_for_elo(elo);
        double given = 0;
        for (const int k : choices(11, scores, s, 2000)) given += 300 - scores[k];
        EXPECT_GT(given, above) << elo;
        above = given;
    }
    EXPECT_GT(above, 0);
}

// What think reports of a level's lines: each line's iteration, place and
// entry, and the positions entered by then.
struct LineRecord {
    int depth, number, entry;
    int64_t total_nodes;
};
std::vector<LineRecord> recorded_lines;

void record_line(const SearchUpdate& u) {
    recorded_lines.push_back({u.depth, u.number, u.entry, u.total_nodes});
}

// think at `elo` on a middlegame from empty tables, the sequence from `seed`.
void think_at_level(int elo, uint64_t seed, int depth = SEARCH_DEPTH) {
    support::set_up("r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8");
    clear_hash_tables();
    gen_root_moves();
    recorded_lines.clear();
    seed_choices(seed);
    SearchReporter reporter;
    reporter.numbered_line = record_line;
    think({.depth = depth, .elo = elo}, reporter);
}

TEST(Level, TheSearchKeepsToTheLevelsLimitsAndPlaysOneOfItsLines) {
    for (const int elo : {LEVEL_ELO_LOWEST, 1200, 1650}) {
        const Strength s = strength_for_elo(elo);
        think_at_level(elo, 3);
        ASSERT_FALSE(recorded_lines.empty()) << elo;
        const int last = recorded_lines.back().depth;
        EXPECT_LE(last, s.depth) << elo;
        // Each iteration gives the level's lines; none after the first
        // starts once the budget is spent.
        for (int d = 1; d <= last; d++) {
            const auto lines = std::count_if(recorded_lines.begin(), recorded_lines.end(),
                                             [&](const LineRecord& r) { return r.depth == d; });
            EXPECT_EQ(lines, std::min(s.lines, root_count)) << elo << " depth " << d;
        }
        if (last > 1) {
            const auto before_last =
                std::find_if(recorded_lines.begin(), recorded_lines.end(),
                             [&](const LineRecord& r) { return r.depth == last; });
            EXPECT_LT((before_last - 1)->total_nodes, s.nodes) << elo;
        }
        bool among_lines = false;
        for (const LineRecord& r : recorded_lines)
            among_lines |= r.depth == last && r.entry == root_best;
        EXPECT_TRUE(among_lines) << elo;
        EXPECT_EQ(chosen_score, root_list[root_best].score) << elo;
    }
    // The search's depth limit holds below the level's.
    think_at_level(LEVEL_ELO_LOWEST, 3, 1);
    EXPECT_EQ(recorded_lines.back().depth, 1);
}

TEST(Level, TheSearchDrawsItsChoiceFromTheGamesSequence) {
    think_at_level(LEVEL_ELO_LOWEST, 1);
    const MoveWord first = root_list[root_best].move;
    think_at_level(LEVEL_ELO_LOWEST, 1);
    EXPECT_EQ(root_list[root_best].move, first);
    bool other = false;
    for (uint64_t seed = 2; seed <= 20 && !other; seed++) {
        think_at_level(LEVEL_ELO_LOWEST, seed);
        other = root_list[root_best].move != first;
    }
    EXPECT_TRUE(other);
}

}  // namespace
