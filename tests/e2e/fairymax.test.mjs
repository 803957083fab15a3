// Games against Fairy-Max (Debian's fairymax) at one second per move: a
// different engine's view of TARVIK's moves, over the same referee.
import assert from 'node:assert/strict';
import { FairymaxPlayer, TarvikPlayer, fairymaxPath, playGame, points } from './lib/referee.mjs';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

if (!fairymaxPath()) {
  console.log('fairymax is not installed (tools/install-deps.sh installs it): skipped');
  process.exit(SKIP);
}
// The self-play games already run every path under the sanitizers; these
// games at a second per move are played by the Release build only.
if (process.env.TARVIK_SANITIZED === '1') {
  console.log('sanitizer build: skipped');
  process.exit(SKIP);
}

const GAMES = [
  { tarvik: 'w', moves: ['e4', 'e5', 'Nf3', 'Nc6'] },
  { tarvik: 'b', moves: ['d4', 'd5', 'c4', 'e6'] },
];

let score = 0;
for (const { tarvik, moves } of GAMES) {
  test(`TARVIK with ${tarvik === 'w' ? 'White' : 'Black'} after ${moves.join(' ')}`, async () => {
    const t = new TarvikPlayer('tarvik', { timeCommand: 'st 1' });
    const f = new FairymaxPlayer('fairymax', { timeCommand: 'st 1' });
    const game = await playGame(tarvik === 'w' ? { white: t, black: f, moves } : { white: f, black: t, moves });
    score += points(game.result, tarvik);
    console.log(`       ${game.result} {${game.reason}} after ${game.moves.length} plies: ${game.moves.join(' ')}`);
    assert.equal(game.exit[tarvik === 'w' ? 'white' : 'black'], 0);
  });
}
test('score', () => console.log(`       TARVIK scored ${score} of ${GAMES.length}`));
