// The engine's SAN and coordinate texts against chess.js as an independent
// oracle: random games from fixed seeds, plus positions that random play
// seldom reaches (two and three pieces that can go to one square).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { Chess } from 'chess.js';

const TOOL = process.env.TARVIK_TOOL;
if (!TOOL) {
  console.error('TARVIK_TOOL is not set');
  process.exit(1);
}

const SEEDS = [1, 2, 3, 5, 8, 13];
const MAX_PLIES = 400;

// mulberry32: small, fast and the same on every run.
function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Uniformly random legal moves until the game has no move left. Draw rules
// are ignored on purpose: long random games reach bare endgames and
// promotions. Adds every position passed through, with chess.js's legal
// moves (the costly part of the test, so they are worked out once).
function randomGame(seed, positions) {
  const rand = prng(seed);
  const chess = new Chess();
  for (let ply = 0; ply <= MAX_PLIES; ply++) {
    const moves = chess.moves({ verbose: true });
    positions.set(chess.fen(), moves);
    if (moves.length === 0 || ply === MAX_PLIES) break;
    const m = moves[Math.floor(rand() * moves.length)];
    chess.move({ from: m.from, to: m.to, promotion: m.promotion });
  }
}

const CONSTRUCTED = [
  // Knights b1, b3, f3 can all go to d2: Nb3d2 (rivals on its file and on
  // its rank), N1d2 (a rival on its file only), Nfd2; the same capturing.
  '4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1',
  '4k3/8/8/8/8/1N3N2/3r4/1N2K3 w - - 0 1',
  // The f3 knight is pinned, so Nb3 goes to d2 and d4 without a letter.
  '4kr2/8/8/8/8/1N3N2/8/5K2 w - - 0 1',
  // Queens h4, e4, h1 capturing on e1: Qh4xe1, Qexe1, Q1xe1.
  '1k6/8/8/8/4Q2Q/8/K7/4r2Q w - - 0 1',
  // Three queens around one square, pairs sharing files and ranks.
  'k7/8/8/2Q1Q3/8/2Q5/8/K7 w - - 0 1',
  // Rooks on one file and one rank; a pinned rook does not count.
  '7k/8/8/R7/8/8/8/R3R2K w - - 0 1',
  '4k3/4r3/8/8/8/8/4R3/R3K3 w - - 0 1',
  // Black to move with rivals on a rank (Nbd5) and on a file (N6c4).
  'k7/8/1n3n2/8/8/8/1n6/4K3 b - - 0 1',
  // Promotions with capture, check and mate.
  '1n1r4/2P5/8/8/8/8/8/k3K3 w - - 0 1',
  'r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1',
  '7k/5P2/6K1/8/8/8/8/8 w - - 0 1',
  // Castling that gives check.
  '3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1',
  '5k2/8/8/8/8/8/8/4K2R w K - 0 1',
  // En passant: out of check, plain, and one that would expose the king.
  '8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1',
  '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1',
  '8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1',
  // Smothered mate.
  '6rk/6pp/7N/8/8/8/8/6K1 w - - 0 1',
  // Nine queens and two rooks: many rivals at once.
  'QQQ5/QQQ5/QQQ5/6k1/8/8/8/R3K2R w KQ - 0 1',
];

// Runs one batch command over all FENs; one output line per FEN.
function runBatch(command, fens) {
  const r = spawnSync(TOOL, [command], {
    input: fens.join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 256 * 1024 * 1024,
  });
  if (r.status !== 0) {
    throw new Error(`tarvik-tool ${command} exited ${r.status}: ${r.stdout.slice(-200)}${r.stderr}`);
  }
  const lines = r.stdout.split('\n');
  if (lines.pop() !== '') throw new Error(`tarvik-tool ${command}: output does not end in a newline`);
  if (lines.length !== fens.length) {
    throw new Error(`tarvik-tool ${command}: ${lines.length} lines for ${fens.length} positions`);
  }
  return lines.map((l) => (l === '' ? [] : l.split(' ')));
}

// chess.js writes castling O-O / O-O-O and promotion pieces in lower case
// (e7e8q); the engine's coordinate texts are o-o / o-o-o (lower-case o, so
// that they never match a SAN prefix) and upper-case promotion letters (e7e8Q).
function coordOf(move) {
  if (move.isKingsideCastle()) return 'o-o';
  if (move.isQueensideCastle()) return 'o-o-o';
  return move.from + move.to + (move.promotion ? move.promotion.toUpperCase() : '');
}

const sorted = (list) => [...list].sort();
const sameSet = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

test('the SAN and coordinate texts of every position are those of chess.js', () => {
  const positions = new Map();
  for (const seed of SEEDS) randomGame(seed, positions);
  for (const fen of CONSTRUCTED) positions.set(fen, new Chess(fen).moves({ verbose: true }));
  const fens = [...positions.keys()];

  const sanLines = runBatch('moves', fens);
  const coordLines = runBatch('coords', fens);

  let failures = 0;
  const seen = { promotion: 0, mate: 0, check: 0, castle: 0, enPassant: 0, rank: 0, file: 0, square: 0 };
  function fail(fen, what, ours, theirs) {
    failures++;
    if (failures <= 20) {
      console.log(`FAIL ${what} in ${fen}\n  tarvik:   ${ours.join(' ')}\n  chess.js: ${theirs.join(' ')}`);
    }
  }

  fens.forEach((fen, i) => {
    const moves = positions.get(fen);
    const theirSan = sorted(moves.map((m) => m.san));
    const theirCoord = sorted(moves.map(coordOf));
    const ourSan = sorted(sanLines[i]);
    const ourCoord = sorted(coordLines[i]);
    if (!sameSet(ourSan, theirSan)) fail(fen, 'SAN set', ourSan, theirSan);
    if (!sameSet(ourCoord, theirCoord)) fail(fen, 'coordinate set', ourCoord, theirCoord);
    // Input is matched by prefix, so the texts of one position must differ.
    if (new Set(ourSan).size !== ourSan.length) fail(fen, 'repeated SAN', ourSan, []);
    for (const m of moves) {
      if (m.promotion) seen.promotion++;
      if (m.san.endsWith('#')) seen.mate++;
      if (m.san.endsWith('+')) seen.check++;
      if (m.isKingsideCastle() || m.isQueensideCastle()) seen.castle++;
      if (m.isEnPassant()) seen.enPassant++;
      const body = m.san.replace(/[+#]$/, '');
      if (/^[NBRQ][a-h][1-8]x?[a-h][1-8]$/.test(body)) seen.square++;
      else if (/^[NBRQ][1-8]x?[a-h][1-8]$/.test(body)) seen.rank++;
      else if (/^[NBRQ][a-h]x?[a-h][1-8]$/.test(body)) seen.file++;
    }
  });

  // The comparison only means something if the positions hold every kind of text.
  for (const [what, count] of Object.entries(seen)) {
    if (count === 0) {
      failures++;
      console.log(`FAIL no position with a ${what} move was compared`);
    }
  }

  console.log(`${fens.length} positions compared; moves seen: ${JSON.stringify(seen)}`);
  assert.equal(failures, 0, `${failures} failures`);
});
