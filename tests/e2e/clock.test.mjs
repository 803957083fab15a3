// How long a search runs, in both protocols, timed as a GUI times it: from
// the line that starts the search to the move. Every ceiling is the GUI's own
// (its flag falls there); the load cases share one processor with busy loops,
// so that the engine gets far less processor time than wall-clock time.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { Chess } from 'chess.js';
import { startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const MIDDLE_GAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
const MATE_IN_ONE = '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1';
const ONE_LEGAL_MOVE = '7k/8/8/8/8/8/8/K5R1 b - - 0 1'; // Kh7 only
const XBOARD_MOVE = /\n\nmove (\S+)\n/;
const BESTMOVE = /(?:^|\n)bestmove (\S+)[^\n]*\n/;
const HOGS = 3;

function legal(fen, text) {
  return new Chess(fen).moves({ verbose: true }).some((m) => m.lan === text || m.san === text);
}

async function startXboard(fen = MIDDLE_GAME) {
  const e = await startTarvik();
  e.send('xboard');
  e.send('protover 2');
  await e.expect('feature done=1\n');
  e.send('force');
  e.send(`setboard ${fen}`);
  return e;
}

async function startUci(fen = MIDDLE_GAME) {
  const e = await startTarvik();
  e.send('uci');
  await e.expect('uciok\n');
  e.send(`position fen ${fen}`);
  return e;
}

// The processor time the engine has used so far, in milliseconds.
function cpuMs(e) {
  const fields = fs.readFileSync(`/proc/${e.proc.pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100; // utime + stime, at 100 ticks a second
}

// Sends `line` once everything before it is read, and times the answer that
// matches `pattern`: { match, ms, cpu } (cpu: the engine's processor ms meanwhile).
async function timed(e, line, pattern, { uci, hang = 20000 } = {}) {
  if (uci) {
    e.send('isready');
    await e.expect('readyok\n');
  } else {
    await e.sync(1);
  }
  const cpu = cpuMs(e);
  const sent = performance.now();
  e.send(line);
  const match = await e.expect(pattern, hang);
  return { match, ms: performance.now() - sent, cpu: cpuMs(e) - cpu };
}

// Runs `fn` while the engine shares the last processor it may use with HOGS
// busy loops.
async function underLoad(e, fn) {
  const cpus = fs.readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(\S+)/m)[1];
  const cpu = cpus.split(',').at(-1).split('-').at(-1);
  assert.equal(spawnSync('taskset', ['-pc', cpu, String(e.proc.pid)]).status, 0, 'taskset');
  const hogs = Array.from({ length: HOGS }, () =>
    spawn('taskset', ['-c', cpu, 'sh', '-c', 'while :; do :; done'], { stdio: 'ignore' }),
  );
  try {
    return await fn();
  } finally {
    for (const h of hogs) h.kill('SIGKILL');
  }
}

// Iteration numbers of the xboard thinking lines in `text`.
const iterations = (text) => [...text.matchAll(/^(\d+) /gm)].map((m) => Number(m[1]));

test('xboard: st and the clock give the move within their wall-clock share, also under load', async () => {
  for (const { setup, at, least, load } of [
    { setup: ['st 1'], at: 1000, least: 500 },
    { setup: ['st 1'], at: 1000, least: 500, load: true },
    // A minute left: a twentieth, 3 s.
    { setup: ['level 0 1 0', 'time 6000', 'otim 6000'], at: 3000, least: 1500, load: true },
    // Half a second left: at most a thirtieth of it, where the whole-second rule gives 0.
    { setup: ['level 0 0:05 0', 'time 50', 'otim 50'], at: 17, least: 0, load: true },
    { setup: ['level 0 0:05 0', 'time 0', 'otim 50'], at: 20, least: 0 },
  ]) {
    const what = `${setup.join(', ')}${load ? ' under load' : ''}`;
    const e = await startXboard();
    for (const line of setup) e.send(line);
    const search = () => timed(e, 'go', XBOARD_MOVE);
    const { match, ms, cpu } = load ? await underLoad(e, search) : await search();
    assert.ok(legal(MIDDLE_GAME, match[1]), `${what}: ${match[1]}`);
    // Some slack for the pipes and the scheduler of a loaded machine.
    assert.ok(ms <= at + 50, `${what}: ${ms.toFixed(0)} ms`);
    assert.ok(ms >= least, `${what}: only ${ms.toFixed(0)} ms`);
    if (load && at >= 1000) assert.ok(cpu < ms * 0.6, `${what}: the load left ${cpu} of ${ms.toFixed(0)} ms`);
  }
});

test('xboard: sd limits the iterations of a game search, new restores the default', async () => {
  const e = await startXboard();
  e.send('sd 3');
  e.send('st 20');
  const limited = await timed(e, 'go', XBOARD_MOVE);
  assert.equal(Math.max(...iterations(limited.match.before)), 3, limited.match.before);
  e.send('new');
  e.send('force');
  e.send(`setboard ${MIDDLE_GAME}`);
  e.send('st 1');
  const free = await timed(e, 'go', XBOARD_MOVE);
  assert.ok(Math.max(...iterations(free.match.before)) > 3, free.match.before);
});

test('uci: go movetime answers within its time and not much before, unless the search ends itself', async () => {
  for (const { fen = MIDDLE_GAME, movetime, least, load, early } of [
    { movetime: 200, least: 150 },
    { movetime: 1000, least: 800 },
    { movetime: 3000, least: 2400 },
    { movetime: 1000, least: 800, load: true },
    // A mate found ends the search; so does a single legal move.
    { fen: MATE_IN_ONE, movetime: 3000, least: 0, early: true },
    { fen: ONE_LEGAL_MOVE, movetime: 3000, least: 0, early: true },
  ]) {
    const what = `movetime ${movetime}${load ? ' under load' : ''} in ${fen}`;
    const e = await startUci(fen);
    const search = () => timed(e, `go movetime ${movetime}`, BESTMOVE, { uci: true });
    const { match, ms } = load ? await underLoad(e, search) : await search();
    assert.ok(legal(fen, match[1]), `${what}: ${match[1]}`);
    assert.ok(ms <= (early ? 1000 : movetime + 30), `${what}: ${ms.toFixed(0)} ms`);
    assert.ok(ms >= least, `${what}: only ${ms.toFixed(0)} ms`);
  }
});

test('uci: Move Overhead is taken off every search; a value out of its range is refused', async () => {
  const e = await startUci();
  e.send('setoption name Move Overhead value 5001');
  e.send('setoption name Move Overhead value -1');
  e.send('setoption name Move Overhead');
  e.send('setoption name Move Overhead value 42 extra');
  e.send('isready');
  const refused = 'info string Move Overhead takes a number from 0 to 5000\n';
  assert.equal((await e.expect('readyok\n')).before, refused.repeat(4));
  e.send('setoption name move overhead value 400');
  const { match, ms } = await timed(e, 'go movetime 1000', BESTMOVE, { uci: true });
  assert.equal(match.before.match(/^info string[^\n]*/m), null);
  assert.ok(ms >= 550 && ms <= 650, `${ms.toFixed(0)} ms`);
});

// Some GUIs and a loaded machine add a few milliseconds of their own: a
// ceiling this tight is met by the best of three tries.
async function bestOfThree(e, line) {
  let best = Infinity;
  let move;
  for (let i = 0; i < 3 && best > 0; i++) {
    const { match, ms } = await timed(e, line, BESTMOVE, { uci: true });
    move = match[1];
    best = Math.min(best, ms);
  }
  return { move, ms: best };
}

test("uci: go wtime/btime never takes the mover's whole clock, whatever the increment", async () => {
  for (const { go, fen = MIDDLE_GAME, at } of [
    { go: 'wtime 100 btime 100000', at: 100 },
    { go: 'wtime 100 btime 100 winc 1000 binc 1000', at: 100 },
    { go: 'wtime -1 btime 1000', at: 50 },
    { go: 'wtime 1000 btime 100 movestogo 1', at: 1000 },
    { go: 'btime 150 wtime 60000 movestogo 3', fen: MIDDLE_GAME.replace(' w ', ' b '), at: 150 },
  ]) {
    const e = await startUci(fen);
    const { move, ms } = await bestOfThree(e, `go ${go}`);
    assert.ok(legal(fen, move), `${go}: ${move}`);
    assert.ok(ms < at, `${go}: ${ms.toFixed(0)} ms`);
  }
});

test('uci: a GUI whose clock loses more than the Move Overhead a move leaves the engine less to spend', async () => {
  // The clocks of a GUI that takes 300 ms from every move besides the
  // engine's own time: after two such moves the share of 3 s over the moves
  // to come is all lag, and the answer comes at once.
  const lagging = await startUci();
  let clock = 4000;
  for (let i = 0; i < 3; i++) {
    const { ms } = await timed(lagging, `go wtime ${Math.round(clock)} btime 4000`, BESTMOVE, { uci: true });
    clock -= ms + 300;
  }
  const late = await timed(lagging, `go wtime ${Math.round(clock)} btime 4000`, BESTMOVE, { uci: true });
  // The same clock without that history: a share of it.
  const fresh = await startUci();
  const usual = await timed(fresh, `go wtime ${Math.round(clock)} btime 4000`, BESTMOVE, { uci: true });
  assert.ok(late.ms < 30 && usual.ms > 30, `${late.ms.toFixed(0)} ms against ${usual.ms.toFixed(0)} ms on ${clock.toFixed(0)} ms`);
});

test('uci: go nodes stops within a few percent of its count; go depth 0 answers', async () => {
  const e = await startUci();
  for (const nodes of [5000, 50000, 500000]) {
    const { match } = await timed(e, `go nodes ${nodes}`, BESTMOVE, { uci: true });
    assert.ok(legal(MIDDLE_GAME, match[1]), match[1]);
    const counted = Number(match.before.match(/ nodes (\d+) [^\n]*$/)?.[1]);
    assert.ok(counted >= nodes && counted <= nodes * 1.03, `go nodes ${nodes}: ${counted}\n${match.before}`);
  }
  const { match } = await timed(e, 'go depth 0', BESTMOVE, { uci: true });
  assert.ok(legal(MIDDLE_GAME, match[1]), match[1]);
});

test("uci: a go without the mover's readable clock says so and searches a bounded time", async () => {
  for (const go of ['btime 1000 binc 10', 'wtime x btime 1000', 'winc 100 binc 100', 'movestogo 20', 'movetime']) {
    const e = await startUci();
    const { match, ms } = await timed(e, `go ${go}`, BESTMOVE, { uci: true });
    assert.match(match.before, /^info string go without a readable \w+: searching at most \d+ ms\n/m, go);
    assert.ok(legal(MIDDLE_GAME, match[1]), `${go}: ${match[1]}`);
    assert.ok(ms < 3000, `${go}: ${ms.toFixed(0)} ms`);
  }
});

test('uci: numbers past any clock are taken as the largest one, never overflowing', async () => {
  // searches: the go still runs when isready is answered, so only stop ends it.
  for (const [go, searches] of [
    ['movetime 99999999999999999999', true],
    ['movetime 9223372036854775807', true],
    ['wtime 9223372036854775807 btime 1', true],
    ['wtime 100000 winc 9223372036854775807', true],
    ['nodes 9223372036854775807 movestogo 9223372036854775807', true],
    ['wtime -9223372036854775807', false],
    ['wtime 1000 winc -99999999999999999999 movestogo -9223372036854775808', false],
  ]) {
    const e = await startUci();
    e.send(`go ${go}`);
    await e.expect(/(?:^|\n)info depth 1 /, 10000);
    e.send('isready');
    const ready = await e.expect('readyok\n', 10000);
    if (searches) assert.doesNotMatch(ready.before, /bestmove/, go);
    e.send('stop');
    e.send('isready');
    const all = ready.before + (await e.expect('readyok\n', 10000)).before;
    const moves = [...all.matchAll(/(?:^|\n)bestmove (\S+)/g)].map((m) => m[1]);
    assert.equal(moves.length, 1, `${go}: ${all.slice(-500)}`);
    assert.ok(legal(MIDDLE_GAME, moves[0]), `${go}: ${moves[0]}`);
    e.send('quit');
    assert.equal(await e.waitExit(), 0, go);
  }
});

