#include "search/level.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace tarvik {

uint64_t choice_sequence;

namespace {

// Weakness 0 is full strength; the lowest level's is about 0.9. The Elo of
// a weakness comes from the calibration matches (bench/levels-match.mjs):
// (elo, weakness) points, rising in elo, straight lines between them. Near
// the top a little weakness costs much: 0.2 still played about as well as
// full strength.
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
    {1350, 0.60},
    {1500, 0.48},
    {1650, 0.31},
    {LEVEL_ELO_FULL, 0.0},
};

// What weakness 0 and weakness 1 search and may give away; a weakness
// between them takes its share (of the nodes, geometrically), so each figure
// lies between its two ends. The spread of weakness w is SPREAD_WEAK * w^1.5:
// little near the top, most at the bottom.
constexpr double NODES_STRONG = 2000000, NODES_WEAK = 400;
constexpr int LINES_STRONG = 2, LINES_WEAK = 8;
constexpr double SPREAD_WEAK = 3 * 250;  // two and a half pawns
constexpr int DEPTH_STRONG = SEARCH_DEPTH, DEPTH_WEAK = 3;

// Every point's weakness lies in [0, 1], and so does every Elo's between them.
constexpr bool weakness_in_range() {
    for (const EloPoint& p : ELO_WEAKNESS) {
        if (p.weakness < 0 || p.weakness > 1) return false;
    }
    return true;
}
static_assert(weakness_in_range());

// splitmix64: one 64-bit step per number, the same sequence for a seed everywhere.
uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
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
    s.lines = LINES_STRONG + int(std::lround(w * (LINES_WEAK - LINES_STRONG)));
    s.nodes = int64_t(NODES_STRONG * std::pow(NODES_WEAK / NODES_STRONG, w));
    s.depth = DEPTH_STRONG - int(std::lround(w * (DEPTH_STRONG - DEPTH_WEAK)));
    s.spread = std::max(1, int(std::lround(SPREAD_WEAK * w * std::sqrt(w))));
    return s;
}

int skill_level_elo(int level) {
    return LEVEL_ELO_LOWEST + level * (LEVEL_ELO_FULL - LEVEL_ELO_LOWEST) / SKILL_LEVEL_FULL;
}

void seed_choices(uint64_t seed) {
    choice_sequence = seed;
}

uint64_t fresh_seed() {
    static uint64_t games = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return uint64_t(now) ^ (++games * 0x2545f4914f6cdd1dULL);
}

int choose_line(const int* scores, int count, int spread, uint64_t& sequence) {
    int chosen = 0;
    int64_t highest = INT64_MIN;
    for (int k = 0; k < count; k++) {
        // 53 random bits: a share in [0, 1).
        const double share = double(next_random(sequence) >> 11) / double(1ULL << 53);
        const int64_t v = scores[k] + int64_t(share * spread);
        if (v > highest) {
            highest = v;
            chosen = k;
        }
    }
    return chosen;
}

}  // namespace tarvik
