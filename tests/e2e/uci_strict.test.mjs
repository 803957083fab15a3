// The UCI front end as a strict client sees it: every line the engine prints
// is checked against the protocol's grammar and every move it names for
// legality (lib/uci-strict.mjs), through mate claims, go mate, searchmoves,
// pondering, input during a search, long games, refused positions, the
// options and the counters of the info lines.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { journal } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';
import { StrictUci, uciMove } from './lib/uci-strict.mjs';

const MATE_IN_1 = '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1';
const pad = (san) => san.padStart(7) + '\n';

// The last info line of a search that names a score.
const lastScore = (info) => info.filter((i) => i.score).at(-1);

// The nodes of a depth-6 search of a middle-game position: deep enough that
// a 1 MB table loses entries that the 32 MB one keeps.
async function nodes(c) {
  c.send('position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4');
  return lastScore((await c.go('depth 6')).info).nodes;
}

test('uci declares its options and nothing the design cannot honour', async () => {
  const c = await StrictUci.start();
  assert.deepEqual([...c.options.keys()].sort(), [
    'Clear Hash',
    'Hash',
    'Move Overhead',
    'MultiPV',
    'Ponder',
    'Seed',
    'Skill Level',
    'Threads',
    'UCI_Elo',
    'UCI_LimitStrength',
    'UCI_ShowWDL',
  ]);
  const spin = (name) => {
    const o = c.options.get(name);
    return [o.type, o.default, o.min, o.max];
  };
  assert.deepEqual(spin('Threads'), ['spin', '1', '1', '256']);
  assert.deepEqual(spin('Hash'), ['spin', '32', '1', '1024']);
  assert.deepEqual(spin('Move Overhead'), ['spin', '30', '0', '5000']);
  assert.equal(c.options.get('Ponder').type, 'check');
  assert.equal(c.options.get('Ponder').default, 'false');
  assert.equal(c.options.get('Clear Hash').type, 'button');
  // Known options are taken silently, whatever their case; others are named.
  for (const line of [
    'setoption name Ponder value true',
    'setoption name ponder value false',
    'setoption name PONDER value TRUE',
    'setoption name Clear Hash',
    'setoption name Threads value 1',
    'setoption name Hash value 16',
    'setoption name hash value 64',
    'setoption name Hash value 32',
  ]) {
    c.send(line);
    assert.equal(await c.ready(), '', line);
  }
  for (const [line, notice] of [
    ['setoption name Threads value 0', 'Threads takes a number from 1 to 256'],
    ['setoption name Threads value 257', 'Threads takes a number from 1 to 256'],
    ['setoption name Threads value four', 'Threads takes a number from 1 to 256'],
    ['setoption name Hash value 0', 'Hash takes a number from 1 to 1024'],
    ['setoption name Hash value 2048', 'Hash takes a number from 1 to 1024'],
    ['setoption name MultiPVs value 3', 'unknown option MultiPVs'],
    // The value is the rest of the line.
    ['setoption name Ponder value true false', 'Ponder takes true or false'],
    ['setoption name Hash value 64 extra', 'Hash takes a number from 1 to 1024'],
  ]) {
    c.send(line);
    assert.equal(await c.ready(), `info string ${notice}\n`, line);
  }
  assert.equal(await c.quit(), 0);
});

test('a new Hash size takes effect at the next isready or ucinewgame, with empty tables', async () => {
  const c = await StrictUci.start();
  const fresh = await nodes(c);
  c.send('setoption name Clear Hash');
  c.send('setoption name Hash value 1');
  assert.equal(await nodes(c), fresh, 'not yet resized: the cleared 32 MB tables');
  assert.equal(await c.ready(), '');
  const small = await nodes(c);
  assert.notEqual(small, fresh, 'a search in the 1 MB tables');
  c.send('setoption name Hash value 3'); // rounded down to 2
  assert.equal(await c.ready(), '');
  const two = await nodes(c);
  c.send('setoption name Hash value 2');
  c.send('ucinewgame'); // the size 3 gave: nothing to do
  c.send('setoption name Clear Hash');
  assert.equal(await nodes(c), two);
  c.send('setoption name Hash value 32');
  c.send('ucinewgame');
  assert.equal(await nodes(c), fresh, 'back at the start-up size, empty');
  assert.equal(await c.quit(), 0);
});

test('Clear Hash empties the tables: the next search counts the nodes of a fresh one', async () => {
  const c = await StrictUci.start();
  const fresh = await nodes(c);
  const warm = await nodes(c);
  assert.notEqual(warm, fresh, 'a second search over filled tables');
  c.send('setoption name Clear Hash');
  assert.equal(await nodes(c), fresh);
});

test('every iteration reports hashfull; a long search names its current root move', async () => {
  const c = await StrictUci.start();
  c.send('position startpos');
  c.send('go infinite');
  // currmove comes once the search has run a second.
  await c.expect(/^info (?:\S+ \S+ )*currmove /m, 30000);
  c.send('stop');
  const { info } = await c.bestmove();
  const iterations = info.filter((i) => i.pv);
  assert.ok(iterations.length > 0);
  for (const i of iterations) assert.ok('hashfull' in i, i.line);
  assert.ok(iterations.at(-1).hashfull > 0, iterations.at(-1).line);
  const current = info.filter((i) => i.currmove);
  assert.ok(current.every((i) => i.currmovenumber >= 1), current.map((i) => i.line).join('\n'));
  // Each carries the depth under way: that of the line before it, or the next.
  let shown = 0;
  for (const i of info) {
    if (i.pv) shown = i.depth;
    else if (i.currmove) assert.ok(i.depth === shown || i.depth === shown + 1, `${i.line} after depth ${shown}`);
  }
});

test('score mate N only for a line that ends in that mate', async () => {
  // The client fails any mate claim whose line does not mate in N.
  const c = await StrictUci.start();
  for (const [fen, depth, mate] of [
    // A table entry cuts the line short at depth 6: no distance is known there.
    ['r2k1b1r/1n4B1/1p1pB1pn/2Q2pp1/2p2P2/P3P1P1/2PP1R1P/RN2K3 w Q - 2 26', 12, 4],
    [MATE_IN_1, 4, 1],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 6, 2],
    ['kbK5/pp6/RP6/8/8/8/8/8 b - - 0 1', 6, -1],
  ]) {
    c.send(`position fen ${fen}`);
    const { info } = await c.go(`depth ${depth}`, 60000);
    assert.deepEqual(lastScore(info).score, { kind: 'mate', value: mate }, fen);
  }
});

test('go mate N without such a mate answers the move of a search', async () => {
  const c = await StrictUci.start();
  for (const [fen, args, not] of [
    // The rook takes on h7 and is lost: no search would choose it.
    ['6rk/6pp/8/8/8/8/8/K6R w - - 0 1', 'mate 3', 'h1h7'],
    ['6rk/6pp/8/8/8/8/8/K6R w - - 0 1', 'mate 2 depth 4', 'h1h7'],
    ['6rk/6pp/8/8/8/8/8/K6R w - - 0 1', 'mate 2 movetime 300', 'h1h7'],
  ]) {
    c.send(`position fen ${fen}`);
    const { move, info } = await c.go(args, 30000);
    const none = info.findIndex((i) => i.string === `no mate in ${args.split(' ')[1]}`);
    assert.ok(none >= 0, info.map((i) => i.line).join('\n'));
    const after = info.slice(none + 1);
    assert.ok(after.some((i) => i.pv && i.score?.kind === 'cp'), info.map((i) => i.line).join('\n'));
    assert.notEqual(move, not, args);
    if (args.includes('depth')) assert.ok(after.every((i) => !(i.depth > 4)), args);
  }
  // Stopped before the solver is done: the answer still comes from a search.
  c.send('position startpos');
  c.send('go mate 20');
  await c.expect(/^info depth 3 /m, 10000);
  c.send('stop');
  const stopped = await c.bestmove(5000);
  assert.match(stopped.before, /\ninfo string stopped before a mate in 20 was found\n/);
  assert.ok(stopped.info.some((i) => i.pv), stopped.before);
});

test('go searchmoves keeps the search to the moves it names', async () => {
  const c = await StrictUci.start();
  for (const [fen, list, expected] of [
    // The mate a1a8 lies outside the list.
    [MATE_IN_1, 'e1d1 a1a2', null],
    [MATE_IN_1, 'a1b1', 'a1b1'],
    // Upper-case promotion letters and moves that are not legal here.
    ['8/4P3/8/8/8/8/k7/4K3 w - - 0 1', 'e7e8N e2e4 e1d1', null],
  ]) {
    c.send(`position fen ${fen}`);
    const { move } = await c.go(`depth 5 searchmoves ${list}`);
    if (expected) assert.equal(move, expected);
  }
  // None of them legal: the whole list is searched, with a notice.
  c.send(`position fen ${MATE_IN_1}`);
  const { move, before } = await c.go('depth 3 searchmoves e2e4');
  assert.equal(move, 'a1a8');
  assert.match(before, /^info string /m);
});

test('go ponder holds its bestmove until ponderhit or stop, and names the reply it expects', async () => {
  const c = await StrictUci.start();
  c.send('setoption name Ponder value true');
  // A normal answer names the expected reply from its line.
  c.send('position startpos moves e2e4');
  const first = await c.go('depth 6');
  assert.ok(first.ponder, first.before);
  // Done at once (a mate in 1 ends the deepening), yet no answer: isready is
  // answered and the client fails a bestmove before ponderhit.
  for (const release of ['ponderhit', 'stop']) {
    c.send(`position fen ${MATE_IN_1}`);
    c.send('go ponder wtime 1000 btime 1000');
    await c.expect(/^info depth \d+ score mate 1 /m);
    assert.doesNotMatch(await c.ready(), /bestmove/);
    c.send(release);
    const { move, ponder } = await c.bestmove(5000);
    assert.deepEqual([move, ponder], ['a1a8', undefined], release);
  }
});

test('the journal holds the reply pondered on back until ponderhit', async () => {
  const c = await StrictUci.start();
  for (const release of ['ponderhit', 'stop']) {
    c.send('position startpos moves e2e4 e7e5');
    c.send('go ponder movetime 100');
    await c.ready();
    assert.equal(journal(c.engine), pad('e4'), release);
    c.send(release);
    const { move } = await c.bestmove();
    await c.ready();
    assert.equal(journal(c.engine), release === 'stop' ? pad('e4') : pad('e4') + pad('e5'), release);
    // The game goes on from what the journal holds; only an answer that
    // counted is the engine's own.
    c.send(`position startpos moves e2e4 e7e5 ${move}`);
    await c.ready();
    const san = uciMove(new Chess('rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2'), move).san;
    const lines = journal(c.engine).split('\n');
    assert.deepEqual(lines.slice(0, 2), ['     e4', '     e5'], release);
    if (release === 'stop') assert.equal(lines[2], san.padStart(7));
    else assert.match(lines[2], new RegExp(`^${san.padStart(7).replace('+', '\\+')} tarvik -?\\d+\\.000$`));
  }
});

test('a ponder miss leaves the last position in force; the journal never loses a move of the game', async () => {
  const c = await StrictUci.start();
  c.send('position startpos moves e2e4 e7e5');
  c.send('go ponder');
  await c.ready();
  c.send('stop');
  await c.bestmove();
  // A go without a new position is for the same one, White to move (the
  // client checks every bestmove against it).
  await c.go('depth 3');
  // A go ponder sent while pondering waits its turn; both answer for it.
  c.send('go ponder');
  c.send('go ponder');
  await c.ready();
  for (const n of [1, 2]) {
    c.send('stop');
    await c.bestmove();
    assert.equal(journal(c.engine), pad('e4'), `after stop ${n}`);
  }
  const { move } = await c.go('depth 2');
  // The next position goes on from the game: the reply held back is written with it.
  c.send('position startpos moves e2e4 e7e5 g1f3');
  await c.ready();
  const nf3 = move === 'g1f3' ? /^    Nf3 tarvik -?\d+\.000\n$/ : /^    Nf3\n$/;
  assert.match(journal(c.engine).slice(16), nf3);
  assert.equal(journal(c.engine).slice(0, 16), pad('e4') + pad('e5'));
  assert.equal(await c.quit(), 0);
});

test('after ponderhit the clock of the go counts from the ponderhit', async () => {
  const c = await StrictUci.start();
  c.send('position startpos moves e2e4 e7e5');
  c.send('go ponder movetime 1000');
  // Pondered past the whole movetime by the engine's own count.
  await c.expect(/^info depth \d+ .*time (1[5-9]\d\d|[2-9]\d\d\d|\d{5,}) /m, 60000);
  const hit = Date.now();
  c.send('ponderhit');
  const { move } = await c.bestmove(10000);
  // The answer takes most of its movetime after the ponderhit; more load only makes it later.
  assert.ok(Date.now() - hit >= 500, `${Date.now() - hit} ms after ponderhit`);
  assert.ok(move);
});

test('lines during a search wait for its end, however many; stop, quit and ponderhit alone end it', async () => {
  const c = await StrictUci.start();
  c.send('position startpos');
  c.send('go infinite');
  await c.expect(/^info depth 2 /m, 10000);
  const waiting = Array.from({ length: 200 }, (_, i) => `setoption name Unknown${i} value 1`);
  for (const line of waiting) c.send(line);
  c.send('ponderhit');
  c.send('position startpos moves d2d4');
  c.send('go depth 2');
  // No answer yet, though 200 lines wait behind the search.
  assert.doesNotMatch(await c.ready(10000), /bestmove|info string/);
  c.send('stop');
  const stopped = await c.bestmove(5000);
  assert.ok(uciMove(new Chess(), stopped.move));
  // Then the waiting lines in their order, and the search they asked for.
  const queued = await c.bestmove(10000);
  const notices = queued.before.split('\n').filter((l) => l.startsWith('info string'));
  assert.deepEqual(notices, waiting.map((_, i) => `info string unknown option Unknown${i}`));
  assert.equal(queued.search.fen, 'rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1');
  assert.equal(await c.quit(), 0);
});

test('a game of any legal length is held whole', async () => {
  const c = await StrictUci.start();
  // Knights out and back for almost 12000 plies, then e4.
  const cycle = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
  const moves = Array.from({ length: 11996 }, (_, i) => cycle[i % 4]);
  c.send(`position startpos moves ${moves.join(' ')} e2e4`);
  assert.equal(await c.ready(), '');
  const lines = journal(c.engine).split('\n');
  assert.deepEqual([lines.length, lines.at(-2)], [11998, '     e4']);
  // The search over it answers for the GUI's position (the client checks).
  await c.go('depth 4', 60000);
});

test('a position line that cannot be taken gets a notice and no move for another position', async () => {
  const c = await StrictUci.start();
  for (const line of [
    'position startpos moves e2e4 e7e5 e4e5',
    'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1',
    'position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1',
    'position',
    'position startpos moves ' + 'g1f3 '.repeat(30000),
  ]) {
    c.send('position startpos moves d2d4');
    assert.equal(await c.ready(), '');
    c.send(line);
    assert.match(await c.ready(), /^info string [^\n]+\n$/, line.slice(0, 80));
    // The client fails any bestmove but 0000 here.
    const { move } = await c.go('depth 2');
    assert.equal(move, '0000');
  }
  // The next position that can be taken is searched again.
  c.send('position startpos moves e2e4');
  assert.notEqual((await c.go('depth 2')).move, '0000');
});

test('upper-case promotion letters are read like lower-case ones', async () => {
  const c = await StrictUci.start();
  for (const [text, san] of [
    ['e7e8Q', 'e8=Q+'],
    ['e7e8q', 'e8=Q+'],
    ['e7e8R', 'e8=R+'],
    ['e7e8B', 'e8=B'],
    ['e7e8N', 'e8=N'],
    ['e7d8N', 'exd8=N'],
  ]) {
    c.send(`position fen 3n3k/4P3/8/8/8/8/8/4K3 w - - 0 1 moves ${text}`);
    assert.equal(await c.ready(), '', text);
    assert.equal(journal(c.engine), pad(san), text);
  }
});
