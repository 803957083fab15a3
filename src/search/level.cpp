#include "search/level.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "movegen/movegen.h"
#include "search/think.h"

namespace tarvik {

namespace {

// Weakness 0 is full strength; the lowest level's is about 0.9. The Elo of
// a weakness comes from the calibration matches (bench/levels-match.mjs):
// (elo, weakness) points, rising in elo, straight lines between them.
struct EloPoint {
    int elo;
    double weakness;
};
constexpr EloPoint ELO_WEAKNESS[] = {
    {LEVEL_ELO_LOWEST, 0.882},
    {750, 0.833},
    {900, 0.79},
    {1050, 0.72},
    {1200, 0.648},
    {1350, 0.57},
    {1500, 0.35},
    {1650, 0.20},
    {LEVEL_ELO_FULL, 0.0},
};

// What weakness 0 and weakness 1 search and may give away; a weakness
// between them takes its share (of the nodes, geometrically). The spread of
// weakness w is SPREAD_WEAK * w^1.5: little near the top, most at the bottom.
constexpr double NODES_STRONG = 2000000, NODES_WEAK = 400;
constexpr int LINES_STRONG = 2, LINES_WEAK = 8, MOST_LEVEL_LINES = 10;
constexpr int64_t NODES_LEAST = 64;
constexpr double SPREAD_WEAK = 3 * 250;  // two and a half pawns
constexpr int DEPTH_STRONG = 32, DEPTH_WEAK = 3;

uint64_t choice_state;

// splitmix64: one 64-bit step per number, the same sequence for a seed everywhere.
uint64_t next_random() {
    uint64_t z = (choice_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double weakness_of(int elo) {
    const EloPoint* p = ELO_WEAKNESS;
    const int n = int(std::size(ELO_WEAKNESS));
    if (elo <= p[0].elo) return p[0].weakness;
    for (int k = 1; k < n; k++) {
        if (elo <= p[k].elo) {
            const double f = double(elo - p[k - 1].elo) / (p[k].elo - p[k - 1].elo);
            return p[k - 1].weakness + f * (p[k].weakness - p[k - 1].weakness);
        }
    }
    return 0;
}

}  // namespace

Strength strength_for_elo(int elo) {
    const double w = weakness_of(elo);
    Strength s;
    s.lines = std::min(MOST_LEVEL_LINES,
                       LINES_STRONG + int(std::lround(w * (LINES_WEAK - LINES_STRONG))));
    s.nodes = std::max(NODES_LEAST, int64_t(NODES_STRONG * std::pow(NODES_WEAK / NODES_STRONG, w)));
    s.depth = std::max(1, DEPTH_STRONG - int(std::lround(w * (DEPTH_STRONG - DEPTH_WEAK))));
    s.spread = std::max(1, int(std::lround(SPREAD_WEAK * w * std::sqrt(w))));
    return s;
}

int skill_level_elo(int level) {
    return LEVEL_ELO_LOWEST + level * (LEVEL_ELO_FULL - LEVEL_ELO_LOWEST) / SKILL_LEVEL_FULL;
}

void seed_choices(uint64_t seed) {
    choice_state = seed;
}

uint64_t fresh_seed() {
    static uint64_t games = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return uint64_t(now) ^ (++games * 0x2545f4914f6cdd1dULL);
}

int choose_line(const Strength& s) {
    int chosen = root_best;
    int64_t highest = INT64_MIN;
    // A GUI's MultiPV may show more lines than the level chooses among.
    for (int k = 0; k < std::min(line_count, s.lines); k++) {
        const int entry = line_entries[k];
        // 53 random bits: a share in [0, 1).
        const double share = double(next_random() >> 11) / double(1ULL << 53);
        const int64_t v = root_list[entry].score + int64_t(share * s.spread);
        if (v > highest) {
            highest = v;
            chosen = entry;
        }
    }
    return chosen;
}

}  // namespace tarvik
