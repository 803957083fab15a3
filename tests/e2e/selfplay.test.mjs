// Whole games of TARVIK against itself at a fast time control, each engine in
// its own directory, every move checked by the referee.
import assert from 'node:assert/strict';
import { TarvikPlayer, playGame } from './lib/referee.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const OPENINGS = [
  ['Italian game', 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3'],
  ["Queen's gambit declined", 'rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3'],
  ['Sicilian, en passant open', 'rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3'],
  ['rook ending with passed pawns', '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1'],
];

for (const [name, fen] of OPENINGS) {
  test(`${name}: a complete game`, async () => {
    const game = await playGame({ white: new TarvikPlayer('white'), black: new TarvikPlayer('black'), fen });
    console.log(`       ${game.result} {${game.reason}} after ${game.moves.length} plies: ${game.moves.join(' ')}`);
    assert.deepEqual(game.exit, { white: 0, black: 0 });
  });
}
