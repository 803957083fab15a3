// Limited strength: a smaller search of a few lines, and a choice among
// them that gives away more the lower the level.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace tarvik {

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

// The game's sequence of choices (splitmix64's state), as seed_choices
// starts it; the search's choices draw from it.
extern uint64_t choice_sequence;

// Starts the sequence of choices from `seed`.
void seed_choices(uint64_t seed);

// A seed that differs from run to run and from game to game.
uint64_t fresh_seed();

// One of `count` lines (at least one) of exact `scores`, best first: each
// score raised by a random share of `spread` drawn from `sequence`, the
// highest taken, the first of equals. Returns its index.
int choose_line(const int* scores, int count, int spread, uint64_t& sequence);

}  // namespace tarvik
