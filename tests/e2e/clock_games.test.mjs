// Games on a GUI's clock, kept by the referee: TARVIK in xboard mode against
// Fairy-Max, in UCI mode against a limited Stockfish, at sudden death and
// with a small increment. Its clock must never run out.
import assert from 'node:assert/strict';
import {
  FairymaxPlayer,
  LIMITED_STOCKFISH,
  TarvikPlayer,
  UciPlayer,
  fairymaxPath,
  findProgram,
  playGame,
} from './lib/referee.mjs';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

const stockfish = findProgram('stockfish');
if (!fairymaxPath() || !stockfish) {
  console.log('fairymax or stockfish is not installed (tools/install-deps.sh installs them): skipped');
  process.exit(SKIP);
}
// Clock games measure the Release build; the sanitizers see the same time
// rules in the shorter tests of clock.test.mjs.
if (process.env.TARVIK_SANITIZED === '1') {
  console.log('sanitizer build: skipped');
  process.exit(SKIP);
}

// xboard's level: MPS 0 (the whole game), base as minutes:seconds, increment in seconds.
const level = ({ base, inc }) => `level 0 0:${String(base / 1000).padStart(2, '0')} ${inc / 1000}`;

const OPPONENTS = {
  xboard: {
    tarvik: (clock) => new TarvikPlayer('tarvik', { timeCommand: level(clock) }),
    opponent: (clock) => new FairymaxPlayer('fairymax', { timeCommand: level(clock) }),
  },
  uci: {
    tarvik: () => new UciPlayer('tarvik'),
    opponent: () => new UciPlayer('stockfish', { command: stockfish, options: LIMITED_STOCKFISH }),
  },
};

const GAMES = [
  { protocol: 'xboard', tarvik: 'w', clock: { base: 5000, inc: 0 }, moves: ['e4', 'e5', 'Nf3', 'Nc6'] },
  { protocol: 'xboard', tarvik: 'b', clock: { base: 2000, inc: 20 }, moves: ['d4', 'd5', 'c4', 'e6'] },
  { protocol: 'uci', tarvik: 'b', clock: { base: 5000, inc: 0 }, moves: ['e4', 'c5'] },
  { protocol: 'uci', tarvik: 'w', clock: { base: 2000, inc: 20 }, moves: ['d4', 'Nf6'] },
];

for (const { protocol, tarvik, clock, moves } of GAMES) {
  const control = `${clock.base / 1000} s + ${clock.inc / 1000} s`;
  test(`${protocol}: TARVIK with ${tarvik === 'w' ? 'White' : 'Black'} at ${control} keeps time`, async () => {
    const { tarvik: makeTarvik, opponent } = OPPONENTS[protocol];
    const t = makeTarvik(clock);
    const o = opponent(clock);
    const players = tarvik === 'w' ? { white: t, black: o } : { white: o, black: t };
    // Every move loses a few milliseconds to the pipes however fast it is
    // made, so sudden death ends in a loss on time after enough moves: a
    // hundred each must fit.
    const game = await playGame({ ...players, moves, clock, maxPlies: clock.inc ? 300 : 200 });
    const own = game.clocks[tarvik];
    const mean = own.thinks.reduce((a, b) => a + b, 0) / own.thinks.length;
    console.log(
      `       ${game.result} {${game.reason}} after ${game.moves.length} plies; TARVIK ${own.thinks.length} moves, ` +
        `mean ${mean.toFixed(0)} ms, least left ${own.least.toFixed(0)} ms`,
    );
    assert.doesNotMatch(game.reason, /^tarvik lost on time/);
    assert.ok(own.least >= 0, `clock left ${own.least} ms`);
    assert.equal(game.exit[tarvik === 'w' ? 'white' : 'black'], 0);
  });
}
