// The mate solver: the tool's mate command, checked with chess.js, and the
// solver's place in analysis, right before the analysis search.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { Chess } from 'chess.js';
import { startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const TOOL = process.env.TARVIK_TOOL;
const INITIAL = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const PROGRESS = /^(\d+) -?\d+ \d+ \d+  \S+$/;
const COUNTERS = /^depth=(\d+) time=\d+\.\d\d stats=\d+\/\d+$/;

function mateTool(args) {
  return spawnSync(TOOL, ['mate', ...args], { encoding: 'utf8' });
}

// Does the side to move force mate within n moves? (chess.js alone)
function forcesMate(chess, n) {
  if (n === 0) return false;
  for (const m of chess.moves()) {
    chess.move(m);
    let forced = chess.isCheckmate();
    if (!forced && n > 1 && !chess.isGameOver()) {
      forced = chess.moves().every((reply) => {
        chess.move(reply);
        const f = forcesMate(chess, n - 1);
        chess.undo();
        return f;
      });
    }
    chess.undo();
    if (forced) return true;
  }
  return false;
}

// Plays the reported line in chess.js: every SAN (with its mark) as chess.js
// writes it, ending in mate after as many plies as the score says.
function checkMatingLine(fen, line) {
  const m = / ([^\n]+) (\d+\.\d{3})$/.exec(line);
  assert.ok(m, line);
  const chess = new Chess(fen);
  const sans = m[1].split(' ');
  for (const san of sans) assert.equal(chess.move(san).san, san, `${san} in ${line}`);
  assert.ok(chess.isCheckmate(), line);
  assert.equal(Number(m[2]), 28000 - sans.length, line);
  return sans.length;
}

const MATES = [
  ['6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 1],
  ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 2],
  ['r7/8/8/8/8/1p6/PP6/KBk5 b - - 0 1', 2],
  ['r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4', 1],
  ['k7/8/8/2K5/8/8/8/1R6 w - - 0 1', 3],
  ['k7/2K5/8/1P6/8/8/8/3N4 w - - 0 1', 5],
];

test('mate prints the progress of the shorter depths, the mating line and "mate"', async () => {
  for (const [fen, n] of MATES) {
    const r = mateTool(['--time', '20', ...fen.split(' ')]);
    assert.equal(r.status, 0, fen);
    const lines = r.stdout.split('\n');
    assert.equal(lines.pop(), '', fen);
    assert.equal(lines.pop(), 'mate', fen);
    const plies = checkMatingLine(fen, lines.pop());
    assert.equal(plies, 2 * n - 1, fen);
    assert.equal(lines.length, 2 * (n - 1), fen);
    lines.forEach((line, i) => {
      const depth = 2 * Math.floor(i / 2) + 1;
      const m = (i % 2 ? COUNTERS : PROGRESS).exec(line);
      assert.ok(m, line);
      assert.equal(Number(m[1]), depth, line);
    });
    if (n <= 3) assert.ok(!forcesMate(new Chess(fen), n - 1), `chess.js finds a shorter mate in ${fen}`);
  }
});

test('mate without a mate in time says "no mate"; bad arguments and FENs', async () => {
  const none = mateTool(['--time', '0']);
  assert.equal(none.status, 0);
  const lines = none.stdout.trimEnd().split('\n');
  assert.equal(lines.pop(), 'no mate');
  assert.ok(lines.length % 2 === 0 && lines.every((l, i) => (i % 2 ? COUNTERS : PROGRESS).test(l)), none.stdout);

  const mated = mateTool('7k/6Q1/6K1/8/8/8/8/8 b - - 0 1'.split(' '));
  assert.equal(mated.stdout, 'no mate\n');

  for (const args of [['--time'], ['--time', 'x'], ['--depth', '3']]) {
    assert.equal(mateTool(args).status, 2, args.join(' '));
  }
  const bad = mateTool(['rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR', 'w', 'KQkq', '-']);
  assert.equal(bad.status, 1);
  assert.match(bad.stdout, /^\?\?tarvik::\d+\n$/);
});

async function analyse(fen) {
  const e = await startTarvik();
  e.send('force');
  e.send(`setboard ${fen}`);
  e.send('analyze');
  return e;
}

test("analysis reports the solver's mate first, then the search's lines", async () => {
  const e = await analyse('kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1');
  const m = await e.expect(' Ra6 bxa6 b7# 27997.000\n', 10000);
  // Its progress is its counters alone: a thinking line of its best entry
  // so far would show in the GUI as a line of the analysis.
  const solver = m.before.split('\n').filter((l) => PROGRESS.test(l) || COUNTERS.test(l));
  assert.deepEqual(solver.map((l) => l.split(' ')[0]), ['depth=1']);
  // The search follows at once, sees the mate too (the solver's entries help
  // it) and stops there.
  const thinking = await e.expect(/^\d+ (?:5599|5600) \d+ \d+  Ra6 bxa6 b7#\n/m, 10000);
  assert.match(thinking.before, /^1 -?\d+ \d+ \d+  \S/);
  assert.doesNotMatch(thinking.before, /depth=/);
  assert.equal(await e.sync(1), '');
});

// One case only: it costs the solver's five seconds.
test('a position without a forced mate gets the search after the solver has run out of time', async () => {
  const e = await analyse(INITIAL);
  await e.expect(/(?:^|\n)depth=1 [^\n]*\n/, 10000);
  const sent = Date.now();
  // The search's first line follows the solver's last progress pair.
  const m = await e.expect(/depth=\d+ time=[^\n]*\n1 -?\d+ \d+ \d+  \S[^\n]*\n/, 20000);
  assert.ok(Date.now() - sent > 3000, 'the solver had its time');
  assert.doesNotMatch(m.before, /^1 /m);
  e.send('exit');
  await e.expect(/(?:^|\n)\d+ -?\d+ \d+ \d+ \n/, 20000);
  assert.equal(await e.sync(2), '');
});
