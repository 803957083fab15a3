// Win chances and the review's judgements from the one model of
// data/review.json (the engine's C++ reads the same file through CMake).
// makeReview(model) gives the functions; the page fetches the file, the tests
// and tools read it.

// A mate stands for this many centipawns: the model gives it a sure result.
export const MATE_CP = 100000;

export const JUDGEMENTS = ['inaccuracy', 'mistake', 'blunder'];
export const NAG = { inaccuracy: 6, mistake: 2, blunder: 4 };
export const SYMBOL = { inaccuracy: '?!', mistake: '?', blunder: '??' };

export function makeReview(model) {
  const { a0, a1, b0, b1, mMin, mMax } = model.wdl;
  const judge = model.judgements;
  const acc = model.accuracy;

  // Win, draw and loss in permille for the side to move, summing to 1000:
  // cp its score in centipawns (MATE_CP or more for a mate), m the material.
  function wdl(cp, m) {
    const t = Math.min(mMax, Math.max(mMin, m));
    const a = a0 + a1 * t;
    const b = b0 + b1 * t;
    const x = Math.max(-MATE_CP, Math.min(MATE_CP, cp));
    const win = Math.round(1000 / (1 + Math.exp((a - x) / b)));
    const loss = Math.min(1000 - win, Math.round(1000 / (1 + Math.exp((a + x) / b))));
    return [win, 1000 - win - loss, loss];
  }

  // The expected score, 0 to 1, of a W/D/L triple.
  const expected = ([w, d]) => (2 * w + d) / 2000;

  // What a move costs its mover in expected score: `before` the W/D/L of
  // the position it was played in, `after` that of the next one (for the side
  // to move there, the opponent).
  const drop = (before, after) => expected(before) - (1 - expected(after));

  // The judgement of a move that drops the mover's expected score by `drop`,
  // or null.
  function judgement(drop) {
    if (drop >= judge.blunder) return 'blunder';
    if (drop >= judge.mistake) return 'mistake';
    if (drop >= judge.inaccuracy) return 'inaccuracy';
    return null;
  }

  // A move's accuracy in per cent, from its drop of expected score.
  function moveAccuracy(drop) {
    const a = acc.scale * Math.exp(-acc.rate * 100 * Math.max(0, drop)) - acc.offset;
    return Math.min(100, Math.max(0, a));
  }

  // A side's accuracy: the mean of its moves' (null for no move).
  function sideAccuracy(drops) {
    if (drops.length === 0) return null;
    return drops.reduce((s, d) => s + moveAccuracy(d), 0) / drops.length;
  }

  return { wdl, expected, drop, judgement, moveAccuracy, sideAccuracy };
}
