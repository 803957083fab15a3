#!/usr/bin/env node
// A match of TARVIK against Fairy-Max at one second per move for both, colours
// alternating over a set of openings. Prints each game with its moves, and the score.
//   TARVIK=build/release/tarvik NODE_PATH=node_modules node bench/fairymax-match.mjs [GAMES] [SECONDS] [FIRST]
// FIRST (default 1) is the number of the first game, so that a long match can be
// played in parts.
import { FairymaxPlayer, OPENINGS, TarvikPlayer, playGame, points } from '../tests/e2e/lib/referee.mjs';

const games = Number(process.argv[2] ?? 10);
const seconds = Number(process.argv[3] ?? 1);
const first = Number(process.argv[4] ?? 1) - 1;
let score = 0;
const start = Date.now();
for (let i = first; i < first + games; i++) {
  const moves = OPENINGS[Math.floor(i / 2) % OPENINGS.length];
  const tarvik = i % 2 === 0 ? 'w' : 'b';
  const t = new TarvikPlayer('tarvik', { timeCommand: `st ${seconds}`, moveTimeout: 120000 });
  const f = new FairymaxPlayer('fairymax', { timeCommand: `st ${seconds}`, moveTimeout: 120000 });
  const game = await playGame(tarvik === 'w' ? { white: t, black: f, moves } : { white: f, black: t, moves });
  score += points(game.result, tarvik);
  console.log(
    `game ${i + 1}: TARVIK ${tarvik === 'w' ? 'White' : 'Black'} after ${moves.join(' ')}: ` +
      `${game.result} {${game.reason}} in ${game.moves.length} plies; score ${score}/${i + 1 - first}`,
  );
  console.log(`  ${moves.join(' ')} ${game.moves.join(' ')}`);
}
console.log(`TARVIK ${score} of ${games} against fairymax at st ${seconds} (${Math.round((Date.now() - start) / 1000)} s)`);
