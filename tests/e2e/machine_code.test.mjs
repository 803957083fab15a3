// The Release tool's machine code: the searches' table prefetches are there.
// GCC drops a call of a plain inline wrapper around __builtin_prefetch
// without a word (it takes the wrapper for a function without effects), and
// only the speed would show it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

if (process.env.TARVIK_SANITIZED === '1') {
  console.log('sanitizer build: skipped');
  process.exit(SKIP);
}
if (os.arch() !== 'x64') {
  console.log(`no x86-64 build (${os.arch()}): skipped`);
  process.exit(SKIP);
}
const dump = spawnSync('objdump', ['-d', '-C', '--no-show-raw-insn', process.env.TARVIK_TOOL], {
  encoding: 'utf8',
  maxBuffer: 1 << 28,
});
if (dump.error) {
  console.log(`objdump is not there (${dump.error.code}): skipped`);
  process.exit(SKIP);
}

// Prefetch instructions by function name (without its parameter list and a
// template instance's return type).
function prefetchesByFunction(text) {
  const counts = new Map();
  let fn = null;
  for (const line of text.split('\n')) {
    const head = /^[0-9a-f]+ <(.*)>:$/.exec(line);
    if (head) {
      fn = head[1].replace(/\(.*$/, '').replace(/^\S+ (?=tarvik::)/, '');
      counts.set(fn, 0);
    } else if (fn && /\tprefetch/.test(line)) {
      counts.set(fn, counts.get(fn) + 1);
    }
  }
  return counts;
}

test('the full-width, mate and capture searches prefetch their table slots', () => {
  assert.equal(dump.status, 0, dump.stderr);
  const counts = prefetchesByFunction(dump.stdout);
  // The full-width search's node for the single line, a level's lines and
  // an analysis's lines.
  const fullWidth = ['tarvik::search_node<false, false>', 'tarvik::search_node<true, false>',
    'tarvik::search_node<true, true>'];
  for (const fn of [...fullWidth, 'tarvik::mate_search', 'tarvik::quiesce']) {
    assert.ok(counts.has(fn), `${fn} is in the binary`);
    assert.ok(counts.get(fn) > 0, `${fn} holds no prefetch instruction`);
  }
});
