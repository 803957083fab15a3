#!/usr/bin/env node
// FENs of positions from seeded random games, for comparing two builds'
// answers over many positions (tarvik-tool eval, perft 1 ...). Captures are
// preferred half of the time and promotions always, so the games run into
// promotions and few-man endings as well as middle games.
//   node bench/random-fens.mjs [COUNT] [SEED] > fens.txt
// then, e.g.:  tarvik-tool eval < fens.txt > old.txt   (and diff with the new build)
import { Chess } from 'chess.js';

const count = Number(process.argv[2] ?? 100000);
const seedArg = Number(process.argv[3] ?? 1);

// A small fixed generator (mulberry32), so that a seed always gives the same FENs.
let state = seedArg >>> 0;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];

const out = [];
while (out.length < count) {
  const game = new Chess();
  for (let plies = 0; plies < 300 && out.length < count; plies++) {
    const moves = game.moves({ verbose: true });
    if (moves.length === 0 || game.isInsufficientMaterial()) break;
    const promotions = moves.filter((m) => m.promotion);
    const captures = moves.filter((m) => m.captured);
    let move;
    if (promotions.length) move = pick(promotions);
    else if (captures.length && random() < 0.5) move = pick(captures);
    else move = pick(moves);
    game.move(move);
    out.push(game.fen());
    if (out.length % 1000 === 0) game.load(game.fen()); // keeps chess.js's history short
  }
}
process.stdout.write(out.join('\n') + '\n');
