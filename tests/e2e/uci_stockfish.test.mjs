// Games between TARVIK in its UCI mode and Stockfish (Debian's stockfish, its
// strength limited) over the referee: every move is checked with chess.js, and
// TARVIK must never be refused a position or crash.
import assert from 'node:assert/strict';
import { UciPlayer, findProgram, playGame, points } from './lib/referee.mjs';
import { SKIP, run, test } from './lib/harness.mjs';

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

const STOCKFISH_OPTIONS = [
  ['UCI_LimitStrength', 'true'],
  ['UCI_Elo', '1350'],
];
// One game on a clock that TARVIK's time rule turns into a tenth of a second
// per move, one at a fixed time per move.
const GAMES = [
  { tarvik: 'w', moves: ['e4', 'c5'], go: 'go wtime 10000 btime 10000 winc 100 binc 100' },
  { tarvik: 'b', moves: ['d4', 'Nf6'], go: 'go movetime 300' },
];

let score = 0;
for (const { tarvik, moves, go } of GAMES) {
  test(`TARVIK (UCI) with ${tarvik === 'w' ? 'White' : 'Black'} after ${moves.join(' ')}, ${go}`, async () => {
    const t = new UciPlayer('tarvik', { goCommand: go });
    const s = new UciPlayer('stockfish', { command: stockfish, options: STOCKFISH_OPTIONS, goCommand: 'go movetime 100' });
    const game = await playGame(tarvik === 'w' ? { white: t, black: s, moves } : { white: s, black: t, moves });
    score += points(game.result, tarvik);
    console.log(`       ${game.result} {${game.reason}} after ${game.moves.length} plies: ${game.moves.join(' ')}`);
    assert.equal(game.exit[tarvik === 'w' ? 'white' : 'black'], 0);
  });
}
test('score', () => console.log(`       TARVIK scored ${score} of ${GAMES.length}`));

await run();
