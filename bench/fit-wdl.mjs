// Fits the win-chance model of data/review.json on games whose moves carry
// the mover's score as fastchess and cutechess write it ({+0.35/12 0.1s}):
// each scored position gives (score, material, the mover's result). Prints
// the fitted parameters and a table of predicted against observed results.
// Usage: NODE_PATH=node_modules node bench/fit-wdl.mjs GAMES.pgn[.gz]... [--write]
// (bench/games/selfplay-2s.pgn.gz holds the games of the fit in use.)
import { readFileSync, writeFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { makeReview } from '../web/review-core.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const modelFile = join(root, 'data/review.json');
const args = process.argv.slice(2);
const write = args.includes('--write');
const files = args.filter((a) => a !== '--write');
if (files.length === 0) {
  console.error('usage: node bench/fit-wdl.mjs GAMES.pgn... [--write]');
  process.exit(2);
}

const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
function material(chess) {
  let m = 0;
  for (const row of chess.board()) for (const sq of row) if (sq) m += VALUE[sq.type];
  return m;
}

// Games as [result, [[san, comment], ...]].
function* games(text) {
  for (const chunk of text.split(/\n(?=\[Event )/)) {
    const result = /\[Result "([^"]+)"\]/.exec(chunk)?.[1];
    const body = chunk.replace(/^\[.*\]\s*$/gm, '');
    const moves = [];
    for (const m of body.matchAll(/([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](?:=[NBRQ])?|O-O-O|O-O)[+#]?\s*(?:\{([^}]*)\})?/g)) {
      moves.push([m[1], m[2] ?? '']);
    }
    if (result && moves.length) yield [result, moves];
  }
}

const samples = [];
let gameCount = 0;
for (const file of files) {
  const bytes = readFileSync(file);
  const text = (file.endsWith('.gz') ? gunzipSync(bytes) : bytes).toString('utf8');
  for (const [result, moves] of games(text)) {
    const white = { '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[result];
    if (white === undefined) continue;
    gameCount++;
    const chess = new Chess();
    for (const [san, comment] of moves) {
      const score = /^([+-]?\d+\.\d+)\//.exec(comment.trim());
      const m = material(chess);
      const mover = chess.turn() === 'w' ? white : 1 - white;
      if (score) samples.push({ x: Math.round(parseFloat(score[1]) * 100), m, r: mover });
      try { chess.move(san); } catch { break; }
    }
  }
}

const model = JSON.parse(readFileSync(modelFile, 'utf8'));
const w = model.wdl;
const clampM = (m) => Math.min(w.mMax, Math.max(w.mMin, m)) / 58;
// Negative log-likelihood of the results: a win the win chance, a draw the
// draw chance, a loss the loss chance. Material enters scaled by 58 (the
// starting material is 78) so that the parameters have like sizes.
function nll([a0, a1, b0, b1]) {
  let sum = 0;
  for (const s of samples) {
    const t = clampM(s.m);
    const a = a0 + a1 * t;
    const b = Math.max(1, b0 + b1 * t);
    const win = 1 / (1 + Math.exp((a - s.x) / b));
    const loss = 1 / (1 + Math.exp((a + s.x) / b));
    const p = s.r === 1 ? win : s.r === 0 ? loss : 1 - win - loss;
    sum -= Math.log(Math.max(p, 1e-9));
  }
  return sum / samples.length;
}

// Nelder-Mead over the four parameters.
function minimise(f, start, steps) {
  let simplex = [start, ...start.map((_, i) => start.map((v, j) => (j === i ? v + steps[i] : v)))];
  let values = simplex.map(f);
  for (let iter = 0; iter < 3000; iter++) {
    const order = values.map((v, i) => i).sort((i, j) => values[i] - values[j]);
    simplex = order.map((i) => simplex[i]);
    values = order.map((i) => values[i]);
    const n = start.length;
    const centre = start.map((_, j) => simplex.slice(0, n).reduce((s, p) => s + p[j], 0) / n);
    const along = (k) => centre.map((c, j) => c + k * (simplex[n][j] - c));
    const r = along(-1), fr = f(r);
    if (fr < values[0]) {
      const e = along(-2), fe = f(e);
      [simplex[n], values[n]] = fe < fr ? [e, fe] : [r, fr];
    } else if (fr < values[n - 1]) {
      [simplex[n], values[n]] = [r, fr];
    } else {
      const c = along(0.5), fc = f(c);
      if (fc < values[n]) {
        [simplex[n], values[n]] = [c, fc];
      } else {
        simplex = simplex.map((p) => p.map((v, j) => simplex[0][j] + 0.5 * (v - simplex[0][j])));
        values = simplex.map(f);
      }
    }
    if (Math.abs(values[n] - values[0]) < 1e-10) break;
  }
  return simplex[0];
}

// Back from the scaled material: a = a0 + a1 * m / 58.
const [a0, a1s, b0, b1s] = minimise(nll, [100, 100, 60, 20], [40, 40, 20, 20]);
const fitted = { ...w, a0: +a0.toFixed(2), a1: +(a1s / 58).toFixed(4), b0: +b0.toFixed(2), b1: +(b1s / 58).toFixed(4) };
console.log(`${gameCount} games, ${samples.length} scored positions; mean log-loss ${nll([a0, a1s, b0, b1s]).toFixed(4)}`);
console.log(JSON.stringify(fitted));

const review = makeReview({ ...model, wdl: fitted });
console.log('| score (cp) | positions | observed W/D/L % | model W/D/L % |');
console.log('|---|---|---|---|');
const bounds = [-100000, -600, -300, -200, -100, -50, -20, 20, 50, 100, 200, 300, 600, 100000];
for (let i = 0; i + 1 < bounds.length; i++) {
  const inside = samples.filter((s) => s.x >= bounds[i] && s.x < bounds[i + 1]);
  if (inside.length === 0) continue;
  const share = (f) => ((100 * inside.filter(f).length) / inside.length).toFixed(0);
  const mean = [0, 1, 2].map((k) => (inside.reduce((s, p) => s + review.wdl(p.x, p.m)[k], 0) / inside.length / 10).toFixed(0));
  const label = i === 0 ? `below ${bounds[1]}` : i + 2 === bounds.length ? `${bounds[i]} and above` : `${bounds[i]} to ${bounds[i + 1]}`;
  console.log(`| ${label} | ${inside.length} | ${share((s) => s.r === 1)}/${share((s) => s.r === 0.5)}/${share((s) => s.r === 0)} | ${mean.join('/')} |`);
}
if (write) {
  model.wdl = fitted;
  writeFileSync(modelFile, JSON.stringify(model, null, 2) + '\n');
}
