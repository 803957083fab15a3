// Win chances from a score, and the judgement of a move by the win chance it
// loses: one model (eval/review_model.h, made from data/review.json) for the
// UCI output, tarvik-tool annotate and the page.
#pragma once

namespace tarvik {

// A mate stands for this many centipawns: the model gives it a sure result.
constexpr int WDL_MATE_CP = 100000;

// Win, draw and loss in permille for the side to move, summing to 1000.
struct Wdl {
    int win, draw, loss;
};

// The chances of a score of `cp` centipawns (a pawn 100) for the side to move
// with `material` on the board (pawn 1, minor 3, rook 5, queen 9, both sides).
Wdl wdl_of(int cp, int material);

// The material of the current position, as wdl_of takes it.
int board_material();

// The expected score (win and half the draws), 0 to 1.
double expected_score(const Wdl& w);

// What a move costs its mover in expected score: `before` the chances of the
// position it was played in, `after` those of the next one (for the side to
// move there, the opponent).
double drop_of(const Wdl& before, const Wdl& after);

enum class Judgement { NONE, INACCURACY, MISTAKE, BLUNDER };

// The judgement of a move that drops the mover's expected score by `drop`.
Judgement judge_drop(double drop);

// A move's accuracy in per cent, from its drop of expected score.
double move_accuracy(double drop);

}  // namespace tarvik
