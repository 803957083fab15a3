// The page's win chances and judgements (web/review-core.js on
// data/review.json) against the table of cases that the engine's unit tests
// read too.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { makeReview } from '../../web/review-core.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const review = makeReview(JSON.parse(readFileSync(join(root, 'data/review.json'), 'utf8')));
const cases = readFileSync(join(root, 'tests/data/review_cases.txt'), 'utf8')
  .split('\n')
  .filter((l) => l.trim() && !l.startsWith('#'))
  .map((l) => l.trim().split(/\s+/));

test('the shared cases hold for the page', () => {
  assert.ok(cases.length > 0);
  for (const [kind, ...w] of cases) {
    const n = w.map(Number);
    const line = [kind, ...w].join(' ');
    if (kind === 'wdl') {
      assert.deepEqual(review.wdl(n[0], n[1]), n.slice(2), line);
    } else if (kind === 'judgement') {
      assert.equal(review.judgement(n[0]) ?? 'none', w[1], line);
    } else if (kind === 'move') {
      const drop = review.drop(review.wdl(n[0], n[1]), review.wdl(n[2], n[3]));
      assert.equal(review.judgement(drop) ?? 'none', w[4], line);
    } else if (kind === 'accuracy') {
      assert.ok(Math.abs(review.moveAccuracy(n[0]) - n[1]) < 0.005, line);
    } else {
      assert.fail(`unknown case ${line}`);
    }
  }
});

test('a side without moves has no accuracy, and a move that gains counts as a perfect one', () => {
  assert.equal(review.sideAccuracy([]), null);
  assert.equal(review.moveAccuracy(-0.3), review.moveAccuracy(0));
});
