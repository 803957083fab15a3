// Threads above 1 through the strict client: every go of many short searches
// answers once with a legal move (the client checks every line), stop ends a
// search before the next line is read, the node limit counts all threads;
// one thread searches node for node as before, and a limited level keeps its
// choices for a Seed whatever Threads says.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import './lib/harness.mjs';
import { StrictUci } from './lib/uci-strict.mjs';

const FENS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', // mate in 1
  '3n3k/4P3/8/8/8/8/8/4K3 w - - 0 1', // promotions
  '8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40',
  '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', // stalemate: no move
];
const SHORT_GOS = [
  'depth 1',
  'depth 4',
  'nodes 3000',
  'movetime 30',
  'wtime 800 btime 800 winc 10 binc 10',
  'mate 2',
  'depth 3 searchmoves e2e4 d2d4 a7a8q',
];

async function withThreads(n, options = []) {
  const c = await StrictUci.start();
  for (const line of [`setoption name Threads value ${n}`, ...options]) c.send(line);
  assert.equal(await c.ready(), '');
  return c;
}

// The fields of an iteration's line that do not depend on the clock.
const iterations = (info) => info.filter((i) => i.score && !i.currmove).map((i) => `${i.depth} ${i.nodes} ${i.pv?.join(' ')}`);

test('four threads answer every go of many short searches once, with a legal move', async () => {
  const c = await withThreads(4);
  let gos = 0;
  for (const [k, fen] of FENS.entries()) {
    c.send(`position fen ${fen}`);
    for (const go of SHORT_GOS) {
      await c.go(go);
      gos++;
    }
    c.send(`setoption name MultiPV value ${1 + (k % 3)}`);
    await c.go('depth 4');
    gos++;
    c.send('setoption name MultiPV value 1');
  }
  assert.equal(c.answers.length, gos);
  assert.equal(await c.quit(), 0);
});

test('stop, ponderhit and quit reach four searching threads at once', async () => {
  const c = await withThreads(4);
  c.send(`position fen ${FENS[1]}`);
  for (const go of ['infinite', 'ponder wtime 100000 btime 100000', 'ponder movetime 50']) {
    c.send(`go ${go}`);
    await c.expect(/^info depth 3 /m, 20000);
    if (go.includes('movetime')) {
      // The ponderhit starts the go's own 50 ms.
      c.send('ponderhit');
      await c.bestmove();
      continue;
    }
    // The bestmove comes before the answer to the next line.
    c.send('stop');
    c.send('isready');
    const m = await c.expect(/^(bestmove|readyok)/m, 20000);
    assert.equal(m[1], 'bestmove', go);
    await c.expect(/^readyok\n/m);
  }
  c.send('go infinite');
  await c.expect(/^info depth 3 /m, 20000);
  c.send('quit');
  assert.equal(await c.engine.waitExit(20000), 0);
});

test('the node limit counts the nodes of all threads', async () => {
  const c = await withThreads(4);
  c.send(`position fen ${FENS[1]}`);
  const limit = 300000;
  const { info } = await c.go(`nodes ${limit}`);
  const most = Math.max(...info.filter((i) => i.nodes !== undefined).map((i) => i.nodes));
  assert.ok(most <= limit + limit / 4, `${most} nodes for go nodes ${limit}`);
  assert.equal(await c.quit(), 0);
});

test('back at one thread the search is node for node that of an engine that never had more', async () => {
  const fresh = await withThreads(1);
  const back = await withThreads(8);
  await back.go(`depth 3`);
  back.send('setoption name Threads value 1');
  assert.equal(await back.ready(), '');
  for (const c of [fresh, back]) {
    c.send('ucinewgame');
    c.send(`position fen ${FENS[1]}`);
  }
  assert.deepEqual(iterations((await back.go('depth 6')).info), iterations((await fresh.go('depth 6')).info));
  assert.equal(await fresh.quit(), 0);
  assert.equal(await back.quit(), 0);
});

test('a limited level searches with one thread: a Seed repeats its choices under Threads 4', async () => {
  const level = ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 1100', 'setoption name Seed value 7'];
  const answers = async (c) => {
    const moves = [];
    c.send('ucinewgame');
    for (const fen of FENS.slice(0, 5)) {
      c.send(`position fen ${fen}`);
      moves.push((await c.go('wtime 5000 btime 5000')).move);
    }
    return moves;
  };
  const one = await withThreads(1, level);
  const four = await withThreads(4, level);
  const expected = await answers(one);
  assert.deepEqual(await answers(four), expected);
  assert.deepEqual(await answers(four), expected);
  assert.equal(await one.quit(), 0);
  assert.equal(await four.quit(), 0);
});
