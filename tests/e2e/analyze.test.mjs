// Analysis: a search of a million seconds that the GUI's next line ends, the
// analysis of each new position the GUI's lines bring, and the two quits that
// leave analysis and then the program.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { journal, startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const INITIAL = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const THINKING = /(?:^|\n)\d+ -?\d+ \d+ \d+ +(\S[^\n]*)\n/; // a thinking line with its moves
const TIMEOUT_LINE = /(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) \n/; // the line of a search that ended early
// How long a line of input may wait before the analysis ends, in wall time: a
// ceiling against a hang only; the engine looks at its input every 0.1 s of
// processor time, which a busy machine stretches.
const ENDS = 20000;
// The first line of an analysis comes after the mate solver's five seconds of
// processor time (it shows its counters only): a ceiling, again.
const FIRST_LINE = 60000;
// A middle game whose search cannot reach its last depth, however fast the machine.
const MIDDLE_GAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R b KQ - 0 8';

// Starts an analysis and waits until it has printed its first line.
async function analyzing() {
  const e = await startTarvik();
  e.send('analyze');
  await e.expect(THINKING, FIRST_LINE);
  return e;
}

test('the first quit ends the analysis within a second of processor time, the second ends the program', async () => {
  const e = await analyzing();
  const sent = e.cpuMs();
  e.send('quit');
  await e.expect(TIMEOUT_LINE, ENDS);
  assert.ok(e.cpuMs() - sent < 1000, `${e.cpuMs() - sent} ms`);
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
  await e.expect(TIMEOUT_LINE, ENDS);
  assert.equal(await e.sync(1), '');
  e.send('exit');
  assert.equal(await e.waitExit(), 0);
});

test('a line whose rest is still on its way leaves the analysis running, and the whole line ends it', async () => {
  const e = await analyzing();
  e.proc.stdin.write('pi');
  // The search goes on spending processor time while the line waits for its rest.
  const sent = e.cpuMs();
  const deadline = Date.now() + ENDS;
  while (e.cpuMs() - sent < 300) {
    assert.ok(Date.now() < deadline, 'the analysis stopped at half a line');
    await new Promise((r) => setTimeout(r, 5));
  }
  assert.doesNotMatch(e.text.slice(e.cursor), TIMEOUT_LINE);
  e.proc.stdin.write('ng 7\n');
  await e.expect(TIMEOUT_LINE, ENDS);
  await e.expect('pong 7\n');
});

test("a finished analysis is not run again: '.' and lines that change nothing print nothing", async () => {
  const e = await startTarvik();
  e.send('setboard 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1'); // Ra8#: the analysis ends at once
  e.send('analyze');
  await e.expect(/Ra8#/);
  await e.waitForRead(); // the analysis is over
  await e.sync(2); // past the rest of its lines
  for (const line of ['.', '.', 'post', 'ping 3', '.', 'hard']) e.send(line);
  assert.equal(await e.sync(4), 'pong 3\n');
  // A new position, or analyze again, is analysed.
  e.send('Kd2');
  await e.expect(THINKING, FIRST_LINE);
  e.send('undo');
  await e.expect(/Ra8#/);
  await e.waitForRead();
  e.send('analyze');
  await e.expect(/Ra8#/);
});

// Waits for the next thinking line and checks that its moves are a line of
// play from `fen`.
async function analysisOf(e, fen) {
  const [, moves] = await e.expect(THINKING, FIRST_LINE);
  const chess = new Chess(fen);
  for (const san of moves.trim().split(/ +/)) {
    assert.doesNotThrow(() => chess.move(san), `${moves} from ${fen}`);
  }
}

test('a move, undo and setboard during analysis are followed by the analysis of the new position', async () => {
  const e = await analyzing();
  e.send('e4');
  await e.expect(TIMEOUT_LINE, ENDS);
  await analysisOf(e, 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
  assert.equal(journal(e), '     e4\n');
  e.send('e5');
  await e.expect(TIMEOUT_LINE, ENDS);
  await analysisOf(e, 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2');
  e.send('undo');
  await e.expect(TIMEOUT_LINE, ENDS);
  await analysisOf(e, 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
  assert.equal(journal(e), '     e4\n');
  const fen = MIDDLE_GAME;
  e.send(`setboard ${fen}`);
  await e.expect(TIMEOUT_LINE, ENDS);
  await analysisOf(e, fen);
  assert.equal(journal(e), '');
  e.send('exit');
  await e.expect(TIMEOUT_LINE, ENDS);
  assert.equal(await e.sync(1), '', 'nothing is analysed once analysis is left');
  assert.doesNotMatch(await e.collect(300), /\S/);
});

test('a finished game is announced during analysis and not analysed', async () => {
  const e = await analyzing();
  e.send('setboard R6k/6pp/8/8/8/8/8/6K1 b - - 0 1');
  await e.expect(TIMEOUT_LINE, ENDS);
  assert.equal(await e.sync(1), ' >>> Shortest Mate Found <<< \n');
  e.send('setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'); // read in a pass that still announces
  assert.equal(await e.sync(2), ' >>> Shortest Mate Found <<< \n');
  assert.equal(await e.sync(3), '', 'stalemate: nothing to announce in analysis, nothing analysed');
});

test('after exit, or quit during analysis, a go searches with the limit from before analyze', async () => {
  for (const leave of ['exit', 'quit']) {
    const e = await startTarvik();
    e.send('st 1');
    e.send('analyze');
    await e.expect(THINKING, FIRST_LINE);
    e.send(leave);
    await e.expect(TIMEOUT_LINE, ENDS);
    e.send('go');
    // The search ends by itself; its processor seconds are at most st's one
    // (fewer where a busy machine lets the wall clock end it first).
    const m = await e.expect(/(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) [^\n]*\n\nWallTime=\d+ GameTimeUsed=\d+\n\n\nmove \S+\n/, ENDS);
    assert.ok(Number(m[3]) <= 1, `${leave}: ${m[0]}`);
  }
});

test('the end of input during analysis ends the engine with status 0', async () => {
  const e = await analyzing();
  e.closeInput();
  assert.equal(await e.waitExit(10000), 0);
});

test("a game's search after analysis does not look at its input", async () => {
  const e = await analyzing();
  e.send('st 1'); // ends the analysis, then sets the limit
  await e.expect(TIMEOUT_LINE, ENDS);
  const sent = Date.now();
  e.send('go');
  e.send('ping 9');
  // The search runs to its limit (st 1 less the margin for sending the move)
  // although a line is waiting, and the answer to it comes after the move.
  const m = await e.expect(/(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) [^\n]*\n\nWallTime=\d+ GameTimeUsed=\d+\n\n\nmove \S+\n/, 20000);
  assert.ok(Date.now() - sent >= 800 && Number(m[3]) <= 1, `${Date.now() - sent} ms: ${m[0]}`);
  assert.doesNotMatch(m.before, /pong/);
  await e.expect('pong 9\n');
});
