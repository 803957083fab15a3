// tarvik-tool epd: a small suite with solved, unsolved and avoided moves, and
// every kind of malformed line, each reported with its number and skipped.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import './lib/harness.mjs';

const TOOL = process.env.TARVIK_TOOL;
const SUITE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures', 'suite.epd');

function epd(args) {
  return spawnSync(TOOL, ['epd', ...args], { encoding: 'utf8', timeout: 120000 });
}

test('each position is judged in order, faults are reported by line, then the count', () => {
  const r = epd([SUITE, '--depth', '4', '--time', '60']);
  assert.equal(r.status, 0, r.stderr);
  const expected = [
    'back rank: found Rd8#, bm Rd8#, solved', // bm written with a check mark, found as mate
    'free queen: found Rxd5, bm Rxd5, solved', // bm in coordinates
    'wrong move: found Rxd5, bm Kf1, not solved',
    'line 5: found Rxd5, am Kf2 Kf1, solved', // no id; a quoted ';' inside c0
    'line 6: found Qxf7#, bm Qxf7#, solved',
    '??tarvik::1999', // the fourth field is "bm": no en-passant square
    'line 7: a position the engine refuses (fatal line 1999), skipped',
    '??tarvik::1903',
    'line 8: a position the engine refuses (fatal line 1903), skipped',
    'line 9: Qh5 is no legal move here, skipped',
    'line 10: e is no legal move here, skipped', // only the beginning of e3 and e4
    'line 11: neither bm nor am, skipped',
    'line 12: fewer than four position fields, skipped',
    'line 13: a string without its closing quote, skipped',
    'line 14: a position without a legal move, skipped',
    /^\?\?tarvik::\d+$/, // the side not to move in check: refused by the set-up or the generator
    /^line 15: a position the engine refuses \(fatal line \d+\), skipped$/,
    'after the faults: found Rxd5, bm Rxd5, solved',
    'solved 5 of 6',
  ];
  const lines = r.stdout.split('\n');
  assert.equal(lines.pop(), '', 'the output ends with a newline');
  assert.equal(lines.length, expected.length, r.stdout);
  expected.forEach((want, i) => {
    if (typeof want === 'string') assert.equal(lines[i], want, `line ${i + 1}`);
    else assert.match(lines[i], want, `line ${i + 1}`);
  });
});

test('usage errors, a missing file and a folder', () => {
  for (const args of [[], [SUITE, '--depth'], [SUITE, '--depth', '0'], [SUITE, '--time', 'x'], [SUITE, SUITE],
    [SUITE, '--nodes', '5']]) {
    const r = epd(args);
    assert.equal(r.status, 2, `${args.join(' ')}: status`);
    assert.match(r.stderr, /usage: tarvik-tool epd FILE/);
    assert.equal(r.stdout, '');
  }
  const missing = epd(['/nonexistent/suite.epd']);
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /cannot open \/nonexistent\/suite\.epd/);
  // A folder opens but cannot be read: an error, not "solved 0 of 0".
  const folder = epd([path.dirname(SUITE)]);
  assert.equal(folder.status, 1);
  assert.match(folder.stderr, /cannot read /);
  assert.equal(folder.stdout, '');
});
