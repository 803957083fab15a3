// Games between TARVIK in its UCI mode and Stockfish (Debian's stockfish, its
// strength limited) over the referee: every move is checked with chess.js, and
// TARVIK must never be refused a position or crash.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { LIMITED_STOCKFISH, UciPlayer, findProgram, playGame, points } from './lib/referee.mjs';
import { StrictUciPlayer } from './lib/uci-strict.mjs';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

const stockfish = findProgram('stockfish');
if (!stockfish) {
  console.log('stockfish is not installed (tools/install-deps.sh installs it): skipped');
  process.exit(SKIP);
}
// Long games belong to the Release build; the sanitizers see the same paths
// in the shorter UCI tests.
if (process.env.TARVIK_SANITIZED === '1') {
  console.log('sanitizer build: skipped');
  process.exit(SKIP);
}

// One game on a clock, one at a fixed time per move.
const GAMES = [
  { tarvik: 'w', moves: ['e4', 'c5'], go: 'go wtime 10000 btime 10000 winc 100 binc 100' },
  { tarvik: 'b', moves: ['d4', 'Nf6'], go: 'go movetime 300' },
];

let score = 0;
for (const { tarvik, moves, go } of GAMES) {
  test(`TARVIK (UCI) with ${tarvik === 'w' ? 'White' : 'Black'} after ${moves.join(' ')}, ${go}`, async () => {
    const t = new UciPlayer('tarvik', { goCommand: go });
    const s = new UciPlayer('stockfish', { command: stockfish, options: LIMITED_STOCKFISH, goCommand: 'go movetime 100' });
    const game = await playGame(tarvik === 'w' ? { white: t, black: s, moves } : { white: s, black: t, moves });
    score += points(game.result, tarvik);
    console.log(`       ${game.result} {${game.reason}} after ${game.moves.length} plies: ${game.moves.join(' ')}`);
    assert.equal(game.exit[tarvik === 'w' ? 'white' : 'black'], 0);
  });
}
// Pondering through the strict client, which fails a bestmove before
// ponderhit or stop and any illegal move it names.
test('TARVIK (UCI) pondering with White after e4 e5: ponderhits, and the journal holds the game', async () => {
  const t = new StrictUciPlayer('tarvik', { goCommand: 'go wtime 20000 btime 20000 winc 100 binc 100', ponder: true });
  const s = new UciPlayer('stockfish', { command: stockfish, options: LIMITED_STOCKFISH, goCommand: 'go movetime 100' });
  const game = await playGame({ white: t, black: s, moves: ['e4', 'e5'], maxPlies: 200 });
  score += points(game.result, 'w');
  console.log(`       ${game.result} {${game.reason}} after ${game.moves.length} plies, ${t.ponderhits} ponderhits of ${t.pondered}`);
  assert.equal(game.exit.white, 0);
  assert.ok(t.ponderhits > 0);
  // The moves the engine saw played, its own marked, and no move it only pondered on.
  const lines = fs.readFileSync(path.join(t.engine.cwd, 'game.txt'), 'utf8').split('\n').slice(0, -1);
  assert.deepEqual(lines.map((l) => l.trim().split(' ')[0]), ['e4', 'e5', ...game.moves].slice(0, t.told));
  lines.forEach((l, i) => assert.equal(/ tarvik /.test(l), i >= 2 && i % 2 === 0, l));
});
test('score', () => console.log(`       TARVIK scored ${score} of ${GAMES.length + 1}`));
