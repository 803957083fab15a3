#!/usr/bin/env node
// Calibrates TARVIK's levels: matches on a clock kept by the end-to-end
// tests' referee, each setting against Stockfish at the same UCI_Elo or
// against another level, then the table of games, score, Elo with its 95 %
// interval and the figure the setting claims.
//   TARVIK=build/release/tarvik NODE_PATH=node_modules node bench/levels-match.mjs \
//     --pairs 1350,1500,1200/1350 [--games 40] [--base 10000] [--inc 100] [--parallel 6]
//     [--known 1350=1362,...] [--first 0] [--openings bench/openings.txt]
// Game i (from --first, to add games to an earlier run) opens with opening
// i / 2 of the list (the referee's ten, or a file of one opening a line in
// SAN, # for a comment), TARVIK White in the even ones. The games of all
// pairs take turns, so a run cut short has about as many of each.
// A pair is "E" (level E against Stockfish at UCI_Elo E), "E/F" (level E
// against level F) or "E/sf:F" (level E against Stockfish at F). A level at
// the top of the scale (UCI_Elo's maximum) is full strength. The Elo of a level measured
// against another is that level's Elo as measured in the same run (or as
// --known gives it), else its claimed figure, plus the difference.
import { readFileSync } from 'node:fs';
import {
  LIMITED_STOCKFISH,
  OPENINGS,
  UciPlayer,
  findProgram,
  playGame,
  points,
} from '../tests/e2e/lib/referee.mjs';

const args = { pairs: '1350', games: 40, first: 0, base: 10000, inc: 100, parallel: 6, known: '', openings: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in args)) throw new Error(`unknown option ${process.argv[i]}`);
  args[key] = typeof args[key] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}

const STOCKFISH = findProgram('stockfish');
const openings = args.openings
  ? readFileSync(args.openings, 'utf8')
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line && !line.startsWith('#'))
      .map((line) => line.split(/\s+/))
  : OPENINGS;
const clock = { base: args.base, inc: args.inc };

// { name, elo, opponent: { stockfish: true | false, elo } } per pair.
const pairs = args.pairs.split(',').map((text) => {
  const m = /^(\d+)(?:\/(sf:)?(\d+))?$/.exec(text.trim());
  if (!m) throw new Error(`a pair is E, E/F or E/sf:F, not ${text}`);
  const elo = Number(m[1]);
  const opponent = m[3] === undefined ? { stockfish: true, elo } : { stockfish: Boolean(m[2]), elo: Number(m[3]) };
  return { text: text.trim(), elo, opponent, w: 0, l: 0, d: 0, flags: 0, plies: 0 };
});
const known = new Map(
  args.known
    .split(',')
    .filter(Boolean)
    .map((kv) => kv.split('=').map(Number)),
);

const level = (name, elo) =>
  new UciPlayer(name, { options: [['UCI_LimitStrength', 'true'], ['UCI_Elo', String(elo)]], moveTimeout: 600000 });
const stockfish = (elo) => {
  if (!STOCKFISH) throw new Error('stockfish is not installed');
  return new UciPlayer('stockfish', {
    command: STOCKFISH,
    options: [LIMITED_STOCKFISH[0], ['UCI_Elo', String(elo)]],
    moveTimeout: 600000,
  });
};

async function one(pair, i) {
  const moves = openings[Math.floor(i / 2) % openings.length];
  const color = i % 2 === 0 ? 'w' : 'b';
  const t = level('tarvik', pair.elo);
  const o = pair.opponent.stockfish ? stockfish(pair.opponent.elo) : level('opponent', pair.opponent.elo);
  const game = await playGame({ ...(color === 'w' ? { white: t, black: o } : { white: o, black: t }), moves, clock, maxPlies: 400 });
  const p = points(game.result, color);
  pair[p === 1 ? 'w' : p === 0 ? 'l' : 'd']++;
  pair.plies += game.moves.length;
  if (/^tarvik lost on time/.test(game.reason)) pair.flags++;
  console.log(
    `${pair.text} game ${i + 1}: level ${pair.elo} ${color === 'w' ? 'White' : 'Black'} ` +
      `${game.result} {${game.reason}} ${game.moves.length} plies: ${game.moves.join(' ')}`,
  );
}

const jobs = Array.from({ length: args.games }, (_, i) => pairs.map((pair) => [pair, args.first + i])).flat();
let next = 0;
await Promise.all(
  Array.from({ length: args.parallel }, async () => {
    while (next < jobs.length) await one(...jobs[next++]);
  }),
);

// The Elo difference of a result and its 95 % interval, from the spread of
// the game results.
const logistic = (x) => -400 * Math.log10(1 / Math.min(Math.max(x, 0.001), 0.999) - 1);
function difference({ w, l, d }) {
  const n = w + l + d;
  const s = (w + d / 2) / n;
  const se = Math.sqrt((w * (1 - s) ** 2 + l * s ** 2 + d * (0.5 - s) ** 2) / n / n);
  const elo = logistic(s);
  return { n, s, elo, low: logistic(s - 1.96 * se), high: logistic(s + 1.96 * se) };
}

// Each pair's Elo: Stockfish's figure, or the opponent level's as measured
// in this run, plus the difference; the interval's half-widths add in
// quadrature along the chain.
const measured = new Map();
const rows = [];
for (const pair of [...pairs].sort((a, b) => Number(a.opponent.stockfish ? 0 : 1) - Number(b.opponent.stockfish ? 0 : 1) || b.opponent.elo - a.opponent.elo)) {
  const r = difference(pair);
  let base = pair.opponent.elo;
  let baseLow = 0;
  let baseHigh = 0;
  if (!pair.opponent.stockfish) {
    const m = measured.get(pair.opponent.elo);
    if (m) ({ elo: base, low: baseLow, high: baseHigh } = m);
    else if (known.has(pair.opponent.elo)) base = known.get(pair.opponent.elo);
  }
  const low = Math.hypot(r.elo - r.low, baseLow);
  const high = Math.hypot(r.high - r.elo, baseHigh);
  const elo = base + r.elo;
  if (!measured.has(pair.elo)) measured.set(pair.elo, { elo, low, high });
  rows.push({ pair, r, elo, low, high });
}
console.log(`\nlevels at ${args.base / 1000} s + ${args.inc / 1000} s, ${args.games} games a pair`);
console.log('setting   opponent        games  +   -   =   score   difference         Elo  95 % interval  claimed  lost on time');
for (const { pair, r, elo, low, high } of rows) {
  const opponent = pair.opponent.stockfish ? `Stockfish ${pair.opponent.elo}` : `level ${pair.opponent.elo}`;
  console.log(
    `${String(pair.elo).padEnd(9)} ${opponent.padEnd(15)} ${String(r.n).padStart(5)} ${String(pair.w).padStart(3)} ` +
      `${String(pair.l).padStart(3)} ${String(pair.d).padStart(3)} ${(100 * r.s).toFixed(1).padStart(6)} % ` +
      `${r.elo.toFixed(0).padStart(5)} [${r.low.toFixed(0)}, ${r.high.toFixed(0)}]`.padEnd(22) +
      `${elo.toFixed(0).padStart(6)}  -${low.toFixed(0)} +${high.toFixed(0)}`.padEnd(22) +
      `${String(pair.elo).padStart(6)}  ${pair.flags}`,
  );
}
// The figures the page shows (web/levels.js), each setting's own measured Elo.
const figures = [...measured].sort(([a], [b]) => a - b).map(([setting, { elo }]) => `${setting}: ${elo.toFixed(0)}`);
console.log(`\nmeasured Elo by setting (web/levels.js): ${figures.join(', ')}`);
process.exit(0);
