// tarvik-tool annotate: PGN games written back with the review, on several
// processes, and its errors for games it cannot read.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const TOOL = process.env.TARVIK_TOOL;
const dir = tempDir('tarvik-annotate-');

function annotate(text, ...args) {
  const file = join(dir, `in-${Math.random().toString(36).slice(2)}.pgn`);
  writeFileSync(file, text);
  const r = spawnSync(TOOL, ['annotate', file, ...args], { encoding: 'utf8', timeout: 600000 });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

// The games of a PGN text, split at their first tags.
// The games of a PGN text, split at their first tags, the blanks of each
// move text joined to single ones (the lines wrap anywhere).
const gamesOf = (text) =>
  text.split(/\n(?=\[Event )/).filter((g) => g.trim()).map((g) => {
    const body = g.indexOf('\n\n') + 2;
    return g.slice(0, body) + g.slice(body).replace(/\s+/g, ' ');
  });

// Plies of the main line: the text without comments and variations.
function mainLine(game) {
  let body = game.replace(/^\[.*\]$/gm, '').replace(/\{[^}]*\}/g, ' ');
  while (/\([^()]*\)/.test(body)) body = body.replace(/\([^()]*\)/g, ' ');
  return body.split(/\s+/).filter((w) => w && !/^\d+\.+$/.test(w) && !/^\$\d+$/.test(w) && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(w));
}

const SCHOLAR = `[Event "scholar"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0
`;
const FROM_FEN = `[Event "ending"]
[White "Cid"]
[Black "Dan"]
[Result "1/2-1/2"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]

40... Kd7 {a comment} 41. e4!? (41. Kd2 Ke6) 41... Ke6 $10 42. Ke2 1/2-1/2
`;
const GOOD = `${SCHOLAR}\n${FROM_FEN}`;

test('every move gets its evaluation, a blunder its NAG and the better line; the rest is kept', () => {
  const r = annotate(GOOD, '--nodes', '20000', '--jobs', '2');
  assert.equal(r.status, 0, r.err);
  const [scholar, ending] = gamesOf(r.out);
  assert.ok(scholar.includes('[Annotator "TARVIK 3.51 XV"]'), scholar);
  assert.deepEqual(mainLine(scholar), ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
  assert.equal(scholar.match(/\[%eval [-#\d.]+\]/g).length, 7, scholar);
  // The mate is the last position's evaluation.
  assert.match(scholar, /Qxf7# \{ \[%eval #0\] \}/);
  // 3... Nf6 allows the mate: a blunder, with a move that does not as its line.
  const blunder = /3\.\.\. Nf6 \$4 \{ \[%eval #1\] Blunder\. (\S+) was best\. \} \( 3\.\.\. (\S+)([^()]*)\)/.exec(scholar);
  assert.ok(blunder, scholar);
  assert.equal(blunder[1], blunder[2]);
  const chess = new Chess();
  for (const m of ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4']) chess.move(m);
  for (const m of [blunder[2], ...blunder[3].split(/\s+/).filter((w) => w && !/^\d+\.+$/.test(w))]) {
    assert.ok(chess.move(m), `${m} in ${blunder[0]}`);
  }
  assert.notEqual(chess.history()[0], 'Nf6');
  // From a FEN with Black to move: numbered from there; comments, the side
  // line and NAGs (the suffix as its NAG) kept; a summary at the end.
  assert.ok(ending.includes('[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]'), ending);
  assert.deepEqual(mainLine(ending), ['Kd7', 'e4', 'Ke6', 'Ke2']);
  assert.match(ending, /^40\.\.\. Kd7 \{ \[%eval [-\d.]+\] \} \{ a comment \} 41\. e4 \$5 /m);
  assert.match(ending, /\(41\. Kd2 Ke6\) 41\.\.\. Ke6 \$10 /);
  assert.match(ending, /\{ White: accuracy [\d.]+ %, inaccuracies \d+, mistakes \d+, blunders \d+\. Black: accuracy/);
  assert.match(ending.trimEnd(), / 1\/2-1\/2$/);
  assert.match(r.err, /annotate: 2\/2 games, 13\/13 positions\n$/);
});

test('the review does not depend on the number of processes', () => {
  const games = [SCHOLAR, FROM_FEN, SCHOLAR.replace('Nf6 4. Qxf7#', 'g6'), FROM_FEN].join('\n');
  const one = annotate(games, '--nodes', '5000', '--jobs', '1');
  const three = annotate(games, '--nodes', '5000', '--jobs', '3');
  assert.equal(one.status, 0, one.err);
  assert.equal(three.status, 0, three.err);
  assert.equal(gamesOf(one.out).length, 4);
  assert.equal(three.out, one.out);
});

test('a game it cannot read is named with its fault and left out; the others are annotated', () => {
  const broken = [
    ['[Event "x"]\n[White "Eve"]\n[Black "Fay"]\n\n1. e4 e5 2. Ke3 Nc6 0-1\n', /game 2 \(Eve - Fay, line \d+\): an illegal move: 2\. Ke3/],
    ['[Event "x"]\n[White "Gus"]\n[Black "Hal"]\n\n1. d4 {no end d5 *\n', /game 2 \(Gus - Hal, line \d+\): a comment without its closing brace/],
    ['[Event "x"]\n[White "Ida"]\n[Black "Jo"]\n\n1. d4 (1. e4 e5 d5 *\n', /game 2 \(Ida - Jo, line \d+\): a variation without its closing parenthesis/],
    ['[Event "x"\n[White "Kai"]\n\n1. d4 *\n', /game 2 \(\? - \?, line \d+\): a broken tag on line \d+/],
    ['[Event "x"]\n[White "Lu"]\n[Black "Max"]\n[SetUp "1"]\n[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n1. e4 *\n', /game 2 \(Lu - Max, line \d+\): a FEN the engine cannot set up/],
    ['[Event "x"]\n[White "Ned"]\n[Black "Oz"]\n\n1. f3 e5 2. g4 Qh4# 3. a3 0-1\n', /game 2 \(Ned - Oz, line \d+\): a move after the game's end: 3\. a3/],
  ];
  for (const [bad, message] of broken) {
    const r = annotate(`${SCHOLAR}\n${bad}\n${FROM_FEN}`, '--nodes', '2000');
    assert.equal(r.status, 1, bad);
    assert.match(r.err, message);
    const games = gamesOf(r.out);
    assert.deepEqual(games.map((g) => /\[White "(\w+)"\]/.exec(g)[1]), ['Ann', 'Cid'], `${bad}${r.err}`);
  }
});

test('an empty or missing file, and bad arguments, are refused', () => {
  const empty = annotate('');
  assert.deepEqual([empty.status, empty.out], [1, '']);
  assert.match(empty.err, /holds no game/);
  const missing = spawnSync(TOOL, ['annotate', join(dir, 'none.pgn')], { encoding: 'utf8' });
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /none\.pgn cannot be read/);
  for (const args of [[], ['--nodes', '10', '--movetime', '10'], ['--jobs', '0'], ['--nodes', 'x'], ['--depth', '3']]) {
    const file = join(dir, 'g.pgn');
    writeFileSync(file, SCHOLAR);
    const r = spawnSync(TOOL, ['annotate', ...(args.length ? [file] : []), ...args], { encoding: 'utf8' });
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.stderr, /usage: tarvik-tool annotate FILE/);
  }
});
