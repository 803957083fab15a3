// UCI input as GUIs really write it while a search runs: lines in pieces,
// floods, more lines than the queue holds, and a first line longer than
// xboard's reader. The search's limits hold whatever sits in the pipe.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { Chess } from 'chess.js';
import { journal, startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const BESTMOVE = /(?:^|\n)bestmove (\S+)(?: ponder \S+)?\n/;
// The ceiling of every wait for a bestmove that a search's own limit ends.
const ANSWER_CEILING = 20000;

async function startUci() {
  const e = await startTarvik();
  e.send('uci');
  await e.expect('uciok\n');
  return e;
}

const legal = (chess, text) => chess.moves({ verbose: true }).some((m) => m.lan === text);

test('a line whose rest is still on its way holds up neither the search nor the lines before it', async () => {
  // 100 kB: blanks between the moves make it longer than the pipe holds.
  const longPosition = 'position startpos moves ' + ['g1f3', 'g8f6', 'f3g1', 'f6g8'].map((m) => m.padEnd(10)).join('').repeat(2500) + 'e2e4';
  // readies: the readyok lines of the line completed and of one more isready.
  for (const [what, go, start, rest, readies] of [
    ['a word cut in two', 'movetime 200', 'isre', 'ady\n', 2],
    ['the newline apart', 'wtime 2000 btime 2000', 'isready', '\n', 2],
    ['a line larger than the pipe', 'movetime 200', longPosition, '\n', 1],
  ]) {
    const e = await startUci();
    e.send('position startpos');
    e.proc.stdin.write(`go ${go}\n${start}`);
    // The rest follows only once the move is there.
    const [, move] = await e.expect(BESTMOVE, ANSWER_CEILING);
    assert.ok(legal(new Chess(), move), `${what}: ${move}`);
    e.proc.stdin.write(rest);
    e.send('isready');
    assert.equal((await e.expect('readyok\n'.repeat(readies))).before, '', what);
    if (start === longPosition) assert.equal(journal(e).split('\n').at(-2), '     e4', what);
  }
});

test('a flood of isready during a search is answered and the move still comes on time', async () => {
  const e = await startUci();
  e.send('position startpos');
  let flooding = true;
  const chunk = 'isready\n'.repeat(2000);
  const flood = (async () => {
    while (flooding && e.exitCode === undefined) {
      if (!e.proc.stdin.write(chunk)) await Promise.race([once(e.proc.stdin, 'drain').catch(() => {}), e.exited]);
    }
  })();
  // The flood runs until the move is there; it is given at once, not when the flood ends.
  e.send('go movetime 200');
  let move;
  try {
    [, move] = await e.expect(/(?:^|\n)bestmove (\S+)/, ANSWER_CEILING);
  } finally {
    flooding = false;
  }
  await flood;
  assert.ok(legal(new Chess(), move), move);
  // The search's own count of its time, in its last info line.
  const info = e.text.match(/\ninfo [^\n]*time (\d+) [^\n]*\n(?:readyok\n)*bestmove /);
  assert.ok(info && Number(info[1]) < 1000, info?.[0]);
  e.send('quit');
  assert.equal(await e.waitExit(), 0);
});

test('a position line dropped for want of room leaves no position until the next one', async () => {
  const e = await startUci();
  e.send('position startpos');
  e.send('go infinite');
  await e.expect(/(?:^|\n)info depth 2 /, 10000);
  // More than the 4 MiB that may wait: the position after it no longer fits.
  const filler = `debug ${'x'.repeat(4000)}\n`.repeat(1100);
  e.proc.stdin.write(filler);
  e.send('position startpos moves e2e4');
  e.send('setoption name Move Overhead value 40');
  e.send('stop');
  const stopped = await e.expect(BESTMOVE, ANSWER_CEILING);
  assert.match(stopped.before, /\ninfo string too many lines wait for the search, position is dropped\n/);
  // The option after it is dropped too: the lines answered keep their order.
  assert.match(stopped.before, /\ninfo string too many lines wait for the search, setoption is dropped\n/);
  e.send('go depth 1');
  const refused = await e.expect(BESTMOVE, ANSWER_CEILING);
  assert.deepEqual([refused.before, refused[1]], ['info string no position is set up, so no move', '0000']);
  e.send('position startpos moves e2e4');
  const chess = new Chess();
  chess.move('e4');
  e.send('go depth 1');
  const [, move] = await e.expect(BESTMOVE, ANSWER_CEILING);
  assert.ok(legal(chess, move), move);
});

test('the first line is read whole by the protocol it chooses', async () => {
  const e = await startTarvik();
  e.send(`uci${' '.repeat(300)}go depth 1`);
  await e.expect('uciok\n');
  e.send('isready');
  assert.doesNotMatch((await e.expect('readyok\n')).before, /bestmove/);
  // xboard reads its lines in pieces of 255 characters, the first one too.
  const x = await startTarvik();
  x.send(`xboard${' '.repeat(300)}ping 7`);
  x.send('ping 8');
  assert.match((await x.expect('pong 8\n')).before, /(?:^|\n)pong 7\n$/);
});
