// Analysis: a search of a million seconds that the GUI's next line ends, and
// the two quits that leave analysis and then the program.
import assert from 'node:assert/strict';
import { journal, startTarvik } from './lib/engine.mjs';
import { run, test } from './lib/harness.mjs';

const THINKING = /(?:^|\n)\d+ -?\d+ \d+ \d+ +\S[^\n]*\n/; // a thinking line with its moves
const TIMEOUT_LINE = /(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) \n/; // the line of a search that ended early

// Starts an analysis and waits until it has printed its first line.
async function analyzing() {
  const e = await startTarvik();
  e.send('analyze');
  await e.expect(THINKING, 10000);
  return e;
}

test('the first quit ends the analysis within a second, the second ends the program', async () => {
  const e = await analyzing();
  e.send('quit');
  const sent = Date.now();
  await e.expect(TIMEOUT_LINE, 1000);
  assert.ok(Date.now() - sent < 1000);
  assert.equal(await e.sync(1), '');
  e.send('quit');
  await e.expect("\nTARVIK says 'goodbye'\n");
  assert.equal(await e.waitExit(), 0);
});

test("exit leaves analysis the same way, and '.' does not end it", async () => {
  const e = await analyzing();
  e.send('.');
  e.send('.');
  assert.doesNotMatch(await e.collect(1500), TIMEOUT_LINE);
  e.send('exit');
  await e.expect(TIMEOUT_LINE, 1000);
  assert.equal(await e.sync(1), '');
  e.send('exit');
  assert.equal(await e.waitExit(), 0);
});

test('a move sent during analysis ends the search and enters the journal', async () => {
  const e = await analyzing();
  e.send('e4');
  await e.expect(TIMEOUT_LINE, 1000);
  assert.equal(await e.sync(1), '', 'the engine does not move while it analyses');
  assert.equal(journal(e), '     e4\n');
});

test('the end of input during analysis ends the engine with status 0', async () => {
  const e = await analyzing();
  e.closeInput();
  assert.equal(await e.waitExit(2000), 0);
});

test("a game's search after analysis does not look at its input", async () => {
  const e = await analyzing();
  e.send('st 1'); // ends the analysis, then sets the limit
  await e.expect(TIMEOUT_LINE, 1000);
  e.send('go');
  e.send('ping 9');
  // The search runs its full second although a line is waiting, and the
  // answer to it comes after the move.
  const m = await e.expect(/(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) [^\n]*\n\nWallTime=\d+ GameTimeUsed=\d+\n\n\nmove \S+\n/, 20000);
  assert.equal(Number(m[3]), 1, m[0]);
  assert.doesNotMatch(m.before, /pong/);
  await e.expect('pong 9\n');
});

await run();
