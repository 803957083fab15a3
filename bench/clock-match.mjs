#!/usr/bin/env node
// Games of TARVIK on a GUI's clock kept by the referee of the end-to-end
// tests, against Fairy-Max (xboard) or a limited Stockfish (UCI): the score,
// the losses on time, and how much of its clock each side used.
//   TARVIK=build/release/tarvik NODE_PATH=node_modules node bench/clock-match.mjs \
//     [--games 20] [--base 10000] [--inc 100] [--protocol uci|xboard]
//     [--opponent fairymax|stockfish] [--elo 1350 (0: full strength)] [--parallel 2]
import {
  FairymaxPlayer,
  LIMITED_STOCKFISH,
  OPENINGS,
  TarvikPlayer,
  UciPlayer,
  findProgram,
  playGame,
  points,
} from '../tests/e2e/lib/referee.mjs';

const args = { games: 20, base: 10000, inc: 100, protocol: 'uci', opponent: 'fairymax', elo: 1350, parallel: 2 };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in args)) throw new Error(`unknown option ${process.argv[i]}`);
  args[key] = typeof args[key] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}

const clock = { base: args.base, inc: args.inc };
const level = `level 0 0:${String(Math.round(args.base / 1000)).padStart(2, '0')} ${args.inc / 1000}`;
const tarvik = () =>
  args.protocol === 'uci' ? new UciPlayer('tarvik', { moveTimeout: 600000 }) : new TarvikPlayer('tarvik', { timeCommand: level, moveTimeout: 600000 });
const opponent = () =>
  args.opponent === 'stockfish'
    ? new UciPlayer('stockfish', {
        command: findProgram('stockfish'),
        options: args.elo ? [LIMITED_STOCKFISH[0], ['UCI_Elo', String(args.elo)]] : [],
        moveTimeout: 600000,
      })
    : new FairymaxPlayer('fairymax', { timeCommand: level, moveTimeout: 600000 });

const total = { score: 0, games: 0, w: 0, l: 0, d: 0, tarvikFlags: 0, opponentFlags: 0 };
const use = { tarvik: { think: 0, share: 0, moves: 0, least: Infinity }, opponent: { think: 0, share: 0, moves: 0, least: Infinity } };

async function one(i) {
  const moves = OPENINGS[Math.floor(i / 2) % OPENINGS.length];
  const color = i % 2 === 0 ? 'w' : 'b';
  const t = tarvik();
  const o = opponent();
  const game = await playGame({ ...(color === 'w' ? { white: t, black: o } : { white: o, black: t }), moves, clock, maxPlies: 400 });
  const p = points(game.result, color);
  total.score += p;
  total.games++;
  total[p === 1 ? 'w' : p === 0 ? 'l' : 'd']++;
  if (/^tarvik lost on time/.test(game.reason)) total.tarvikFlags++;
  else if (/lost on time/.test(game.reason)) total.opponentFlags++;
  for (const [who, side] of [['tarvik', color], ['opponent', color === 'w' ? 'b' : 'w']]) {
    const c = game.clocks[side];
    c.thinks.forEach((ms, k) => {
      use[who].think += ms;
      use[who].share += ms / c.lefts[k];
      use[who].moves++;
    });
    use[who].least = Math.min(use[who].least, c.least);
  }
  console.log(`game ${i + 1}: TARVIK ${color === 'w' ? 'White' : 'Black'} ${game.result} {${game.reason}} ${game.moves.length} plies`);
  if (process.env.CLOCK_TRACE) {
    const c = game.clocks[color];
    console.log(`  last thinks: ${c.thinks.slice(-12).map((t, k) => `${t.toFixed(1)}/${c.lefts.at(-12 + k)?.toFixed(0)}`).join(' ')}`);
  }
}

let next = 0;
await Promise.all(
  Array.from({ length: args.parallel }, async () => {
    while (next < args.games) await one(next++);
  }),
);
const n = total.games;
const s = total.score / n;
const elo = (x) => -400 * Math.log10(1 / x - 1);
// The score's standard error from the spread of the game results.
const variance = (total.w * (1 - s) ** 2 + total.l * s ** 2 + total.d * (0.5 - s) ** 2) / n;
const se = Math.sqrt(variance / n);
const clamp = (x) => Math.min(Math.max(x, 0.001), 0.999);
console.log(
  `TARVIK (${args.protocol}) vs ${args.opponent} at ${args.base / 1000} s + ${args.inc / 1000} s: ` +
    `+${total.w} -${total.l} =${total.d} of ${n}, score ${(100 * s).toFixed(1)} %, ` +
    `Elo ${elo(clamp(s)).toFixed(0)} [${elo(clamp(s - 1.96 * se)).toFixed(0)}, ${elo(clamp(s + 1.96 * se)).toFixed(0)}]; ` +
    `lost on time: TARVIK ${total.tarvikFlags}, ${args.opponent} ${total.opponentFlags}`,
);
for (const [who, u] of Object.entries(use)) {
  console.log(
    `${who}: ${u.moves} moves, mean ${(u.think / u.moves).toFixed(0)} ms, mean share of the clock left ` +
      `${((100 * u.share) / u.moves).toFixed(2)} %, least left ${u.least.toFixed(0)} ms`,
  );
}
process.exit(0);
