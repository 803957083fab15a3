// Limited strength: a smaller search of a few lines, and a choice among
// them that gives away more the lower the level.
#pragma once

#include <cstdint>

namespace tarvik {

// The Elo scale of the levels: LEVEL_ELO_FULL and above is full strength.
constexpr int LEVEL_ELO_LOWEST = 600;
constexpr int LEVEL_ELO_FULL = 1700;
constexpr int SKILL_LEVEL_FULL = 20;

// How a limited level searches and chooses.
struct Strength {
    int lines;      // root moves searched with exact scores
    int64_t nodes;  // no iteration after the first starts past this many positions
    int depth;      // iterations at most
    int spread;     // a choice gives away at most this much (score units)
};

// The strength of a level of `elo`, below LEVEL_ELO_FULL.
Strength strength_for_elo(int elo);

// Skill Level 0..SKILL_LEVEL_FULL on the same scale.
int skill_level_elo(int level);

// Starts the sequence of choices from `seed`.
void seed_choices(uint64_t seed);

// A seed that differs from run to run and from game to game.
uint64_t fresh_seed();

// After a search of at least s.lines lines: one of its first s.lines lines,
// each line's exact score raised by a random share of s.spread, the highest
// taken. Returns its root entry.
int choose_line(const Strength& s);

}  // namespace tarvik
