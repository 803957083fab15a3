#include "eval/win_chance.h"

#include <algorithm>
#include <cmath>

#include "eval/review_model.h"
#include "position/board.h"

namespace tarvik {

Wdl wdl_of(int cp, int material) {
    const double m = std::clamp(material, WDL_MATERIAL_MIN, WDL_MATERIAL_MAX);
    const double a = WDL_A0 + WDL_A1 * m;
    const double b = WDL_B0 + WDL_B1 * m;
    const double x = std::clamp(cp, -WDL_MATE_CP, WDL_MATE_CP);
    const int win = int(std::lround(1000 / (1 + std::exp((a - x) / b))));
    const int loss = std::min(1000 - win, int(std::lround(1000 / (1 + std::exp((a + x) / b)))));
    return {win, 1000 - win - loss, loss};
}

int board_material() {
    constexpr int VALUE[6] = {1, 3, 3, 5, 9, 0};
    int m = 0;
    for (const int s : SQUARE_OF_INDEX) {
        const int kind = board[s]->kind;
        if (kind >= 0) m += VALUE[kind];
    }
    return m;
}

double expected_score(const Wdl& w) {
    return (2 * w.win + w.draw) / 2000.0;
}

double drop_of(const Wdl& before, const Wdl& after) {
    return expected_score(before) - (1 - expected_score(after));
}

Judgement judge_drop(double drop) {
    if (drop >= DROP_BLUNDER) return Judgement::BLUNDER;
    if (drop >= DROP_MISTAKE) return Judgement::MISTAKE;
    if (drop >= DROP_INACCURACY) return Judgement::INACCURACY;
    return Judgement::NONE;
}

double move_accuracy(double drop) {
    const double a =
        ACCURACY_SCALE * std::exp(-ACCURACY_RATE * 100 * std::max(0.0, drop)) - ACCURACY_OFFSET;
    return std::clamp(a, 0.0, 100.0);
}

}  // namespace tarvik
