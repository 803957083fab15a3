// tarvik-tool eval: one integer per FEN, in batch as with a single argument,
// and the engine's fatal line for a malformed FEN.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

const tool = process.env.TARVIK_TOOL;

function run(args, input) {
  return spawnSync(tool, ['eval', ...args], { input, encoding: 'utf8' });
}

const INITIAL = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const cases = [
  [INITIAL, '0'],
  ['8/8/8/8/8/2K5/7R/k7 w - -', '21620'],
  ['8/8/8/8/8/2K5/7R/k7 b - -', '-21620'],
  ['4k3/8/8/8/8/8/4P3/4K3 w - -', '309'],
  ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1', '-14'],
  ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1', '14'],
];

test('batch: one answer line per FEN, in order', () => {
  const batch = run([], cases.map(([fen]) => fen).join('\n') + '\n');
  assert.equal(batch.status, 0);
  assert.equal(batch.stdout, cases.map(([, v]) => v + '\n').join(''));
  // A repeated position answers the same from the evaluation hash.
  assert.equal(run([], `${INITIAL}\n${INITIAL}\r\n`).stdout, '0\n0\n');
});

test('a FEN as arguments', () => {
  const single = run(INITIAL.split(' '));
  assert.equal(single.status, 0);
  assert.equal(single.stdout, '0\n');
});

test('a malformed FEN ends the batch with the fatal line', () => {
  const bad = run([], `${INITIAL}\nrnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n${INITIAL}\n`);
  assert.equal(bad.status, 1);
  assert.equal(bad.stdout, '0\n??tarvik::1903\n');
});
