// The UCI front end over pipes, as a UCI GUI drives it: the handshake, the
// positions and the journal they leave, the limits of go, and the input read
// while it searches.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { Chess } from 'chess.js';
import { journal, startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const TOOL = process.env.TARVIK_TOOL;
const BESTMOVE = /(?:^|\n)bestmove (\S+)(?: ponder \S+)?\n/;
const INFO = /^info depth (\d+) score (cp|mate) (-?\d+) nodes (\d+) time (\d+) nps (\d+) hashfull (\d+) pv( [a-h][1-8][a-h][1-8][qrbn]?)+$/;

// A fresh engine that has chosen UCI and answered the handshake.
async function startUci() {
  const e = await startTarvik();
  e.send('uci');
  await e.expect('uciok\n');
  return e;
}

// isready round trip: what the engine printed before its readyok.
async function ready(e, ms = 5000) {
  e.send('isready');
  return (await e.expect('readyok\n', ms)).before;
}

// Sends `go ARGS` and returns { move, info (the info lines), ms }.
async function go(e, args, ms = 20000) {
  const sent = Date.now();
  e.send(`go ${args}`);
  const m = await e.expect(BESTMOVE, ms);
  // currmove lines have their own form (the strict client's tests read them).
  const info = m.before.split('\n').filter((l) => l.startsWith('info ') && !/ currmove /.test(l));
  return { move: m[1], info, ms: Date.now() - sent };
}

// The chess.js move for a UCI text, or undefined.
function legal(chess, text) {
  return chess.moves({ verbose: true }).find((m) => m.lan === text);
}

const pad = (san) => san.padStart(7) + '\n';

test('uci answers with its name, author and uciok; isready with readyok; no xboard lines', async () => {
  const e = await startTarvik();
  e.send('uci');
  const m = await e.expect('uciok\n');
  // The prompt "> " ends its line first.
  assert.match(m.before, /^\nid name TARVIK 3.51 XV\nid author H. Dorvalen\n(option name [^\n]+\n)+$/);
  assert.equal(await ready(e), '');
  e.send('setoption name Contempt value 64');
  e.send('setoption name Clear Hash');
  assert.equal(await ready(e), 'info string unknown option Contempt\n');
  // xboard's commands mean nothing here.
  e.send('protover 2');
  e.send('new');
  e.send('e4');
  assert.equal(await ready(e), '');
  assert.equal(journal(e), '');
  e.send('quit');
  assert.equal(await e.waitExit(), 0);
});

test('any other first word keeps xboard, and a later uci is no command there', async () => {
  const e = await startTarvik();
  e.send('xboard');
  await e.expect('feature done=0\n');
  e.send('uci');
  e.send('ping 3');
  assert.equal(await e.expect('pong 3\n').then((m) => m.before), '');
  e.send('quit');
  await e.expect("TARVIK says 'goodbye'\n");
  assert.equal(await e.waitExit(), 0);
});

test('position sets the game the journal holds: castling, en passant, promotion', async () => {
  const e = await startUci();
  const cases = [
    {
      position: 'startpos moves e2e4 d7d5 e4e5 f7f5 e5f6 g8f6 g1f3 b8c6 f1b5 c8d7 e1g1 e7e6 d2d3 f8e7 c1g5 e8g8',
      journal: ['e4', 'd5', 'e5', 'f5', 'exf6', 'Nxf6', 'Nf3', 'Nc6', 'Bb5', 'Bd7', 'O-O', 'e6', 'd3', 'Be7', 'Bg5', 'O-O'],
    },
    {
      position: 'fen r3k2n/6P1/8/8/8/8/1p6/4K2R b Kq - 0 1 moves e8c8 e1g1 b2b1q f1b1 c8c7 g7h8n',
      journal: ['O-O-O', 'O-O', 'b1=Q', 'Rxb1', 'Kc7', 'gxh8=N'],
    },
    { position: 'fen 4k3/P7/8/8/8/8/8/R3K3 w Q - 0 1 moves e1c1 e8e7 a7a8q', journal: ['O-O-O', 'Ke7', 'a8=Q'] },
  ];
  for (const c of cases) {
    e.send(`position ${c.position}`);
    assert.equal(await ready(e), '', c.position);
    assert.equal(journal(e), c.journal.map(pad).join(''), c.position);
    const chess = c.position.startsWith('fen') ? new Chess(c.position.slice(4).split(' moves ')[0]) : new Chess();
    for (const san of c.journal) chess.move(san);
    const { move } = await go(e, 'depth 2');
    assert.ok(legal(chess, move), `${move} in ${chess.fen()}`);
  }
});

test('a game longer than an xboard input line arrives whole', async () => {
  const e = await startUci();
  const cycle = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
  const moves = Array.from({ length: 80 }, (_, i) => cycle[i % 4]);
  e.send(`position startpos moves ${moves.join(' ')} e2e4`);
  assert.equal(await ready(e), '');
  const lines = journal(e).split('\n');
  assert.equal(lines.length, 82);
  assert.equal(lines.at(-2), '     e4');
});

test('an illegal move is reported and it and the moves after it are dropped', async () => {
  const e = await startUci();
  for (const [moves, bad, kept] of [
    ['e2e4 e7e5 e4e5 g1f3', 'e4e5', ['e4', 'e5']],
    ['e2e4 e7e8q', 'e7e8q', ['e4']],
    ['e2e4 e7e5 e1g1', 'e1g1', ['e4', 'e5']],
    ['e2e4 E7E5', 'E7E5', ['e4']],
    ['e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 o-o', 'o-o', ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Nf6']],
  ]) {
    e.send(`position startpos moves ${moves}`);
    assert.equal(await ready(e), `info string illegal move ${bad}\n`);
    assert.equal(journal(e), kept.map(pad).join(''));
  }
});

test('words after the position that it does not read are named; the position stands without them', async () => {
  const F = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -';
  const NOTICE = 'info string words after the position not read: ';
  for (const [line, notice, moves] of [
    [`fen ${F} 0 1 e2e4 e7e5`, 'e2e4 e7e5', []], // a forgotten "moves"
    [`fen ${F} e2e4`, 'e2e4', []],
    [`startpos e2e4 moves d2d4`, 'e2e4', ['d2d4']],
    [`fen ${F} 0 1 a b c d e f g h i j`, null, []], // more words than a FEN may have: refused
    [`fen ${F} 0 1 moves e2e4`, '', ['e2e4']],
    [`fen ${F} moves e2e4`, '', ['e2e4']],
    [`startpos moves e2e4`, '', ['e2e4']],
  ]) {
    const e = await startUci();
    e.send(`position ${line}`);
    const said = await ready(e);
    if (notice === null) {
      assert.match(said, /^info string malformed FEN/, line);
      continue;
    }
    assert.equal(said, notice ? `${NOTICE}${notice}\n` : '', line);
    const chess = new Chess();
    for (const m of moves) chess.move(m);
    const { move } = await go(e, 'depth 1');
    assert.ok(legal(chess, move), `${line}: ${move}`);
  }
});

test('a byte-order mark before the first word is skipped', async () => {
  const e = await startTarvik();
  e.proc.stdin.write('\uFEFFuci\n');
  await e.expect('uciok\n');
  assert.equal(await ready(e), '');
});

test('a FEN that cannot be set up leaves the position and the journal as they were', async () => {
  const e = await startUci();
  e.send('position startpos moves e2e4 e7e5');
  assert.equal(await ready(e), '');
  for (const fen of [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1',
    '8/8/8/8/8/8/8/8 w - - 0 1',
    'rnbqkbnr/pppppppp/8/8',
    '4k3/8/8/8/8/8/8/4K2R w K - 0 1 1 2 3 4 5 6 7',
  ]) {
    e.send(`position fen ${fen} moves e2e4`);
    assert.match(await ready(e), /^info string malformed FEN[^\n]*\n$/, fen);
  }
  e.send('position fen');
  assert.match(await ready(e), /^info string malformed FEN[^\n]*\n$/);
  // The side not to move in check: no game can reach it.
  e.send('position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1');
  assert.match(await ready(e), /^info string malformed FEN \(2030\)[^\n]*\n$/);
  e.send('position');
  assert.match(await ready(e), /^info string position needs startpos or fen\n$/);
  // The game before the first bad FEN stands, but no move is given for it:
  // the GUI's position is another.
  assert.equal(journal(e), pad('e4') + pad('e5'));
  const { move } = await go(e, 'depth 3');
  assert.equal(move, '0000');
});

test("the engine's answer that comes back is journalled as its own move; a new game starts afresh", async () => {
  const e = await startUci();
  e.send('position startpos moves e2e4');
  const { move } = await go(e, 'depth 3');
  const chess = new Chess();
  chess.move('e4');
  const san = chess.move(legal(chess, move).san).san;
  e.send(`position startpos moves e2e4 ${move} d2d4`);
  assert.equal(await ready(e), '');
  const lines = journal(e).split('\n');
  assert.equal(lines[0], '     e4');
  assert.match(lines[1], new RegExp(`^${san.padStart(7).replace('+', '\\+')} tarvik -?\\d+\\.000$`));
  assert.equal(lines[2], '     d4');
  // A take-back rewrites the journal; another move than the answer is the GUI's.
  e.send('position startpos moves d2d4');
  const second = await go(e, 'depth 2');
  e.send(`position startpos moves d2d4 ${second.move === 'd7d5' ? 'g8f6' : 'd7d5'}`);
  assert.equal(await ready(e), '');
  assert.doesNotMatch(journal(e), /tarvik/);
  e.send('ucinewgame');
  assert.equal(await ready(e), '');
  assert.equal(journal(e), '');
});

test('go depth 4 finds the move and score of the search of the same position and depth', async () => {
  for (const fen of [
    'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8',
    'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4',
    '8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40',
  ]) {
    const tool = spawnSync(TOOL, ['search', '--depth', '4', fen], { encoding: 'utf8' });
    const [, san, score] = /\nbest (\S+) (-?\d+)\n$/.exec(tool.stdout);
    const e = await startUci();
    e.send(`position fen ${fen}`);
    const { move, info } = await go(e, 'depth 4');
    const chess = new Chess(fen);
    assert.equal(legal(chess, move)?.san, san, fen);
    const last = INFO.exec(info.at(-1));
    assert.ok(last, info.at(-1));
    assert.equal(last[1], '4');
    assert.deepEqual([last[2], Number(last[3])], ['cp', Math.round(Number(score) / 3)], fen);
    for (const line of info) assert.match(line, INFO);
    e.send('quit');
    assert.equal(await e.waitExit(), 0);
  }
});

test('go infinite answers isready while it runs and stops within a fraction of a second', async () => {
  const e = await startUci();
  e.send('position startpos');
  e.send('go infinite');
  await e.expect(/(?:^|\n)info depth 3 /, 10000);
  // Counted in the engine's processor time, which a busy machine stretches on the wall clock.
  const asked = e.cpuMs();
  e.send('isready');
  const m = await e.expect('readyok\n', 10000);
  assert.ok(e.cpuMs() - asked < 500, `${e.cpuMs() - asked} ms`);
  assert.doesNotMatch(m.before, /bestmove/);
  // A position line waits for the search's end.
  e.send('position startpos moves d2d4');
  assert.doesNotMatch(await e.collect(800), /bestmove|info string/);
  const stopped = e.cpuMs();
  e.send('stop');
  const [, move] = await e.expect(BESTMOVE, 10000);
  assert.ok(e.cpuMs() - stopped < 500, `${e.cpuMs() - stopped} ms`);
  assert.ok(legal(new Chess(), move), move);
  // Then the waiting position is read: the journal holds d4, as the
  // engine's own move if it was its answer.
  assert.equal(await ready(e), '');
  assert.match(journal(e), move === 'd2d4' ? /^     d4 tarvik -?\d+\.000\n$/ : /^     d4\n$/);
});

test('go infinite waits for stop even when its search ends at once', async () => {
  const e = await startUci();
  e.send('position fen 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1');
  e.send('go infinite');
  await e.expect(/info depth \d+ score mate 1 /, 5000);
  assert.doesNotMatch(await e.collect(600), /bestmove/);
  e.send('stop');
  assert.equal((await e.expect(BESTMOVE, 10000))[1], 'a1a8');
});

test('go mate N gives the shortest mate within N moves, or says there is none', async () => {
  // One engine for all: a search before must not cut the solver's depths short.
  const e = await startUci();
  for (const [fen, n, mate, before] of [
    ['6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', 1, 1],
    ['6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', 2147483647, 1],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 2, 2],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 5, 2],
    ['r7/8/8/8/8/1p6/PP6/KBk5 b - - 0 1', 2, 2],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 1, 0],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', 2, 2, 'depth 6'],
  ]) {
    if (before) await go(e, before);
    e.send(`position fen ${fen}`);
    const { move, info } = await go(e, `mate ${n}`);
    const chess = new Chess(fen);
    assert.ok(legal(chess, move), move);
    if (mate === 0) {
      assert.ok(info.includes(`info string no mate in ${n}`), info.join('\n'));
      continue;
    }
    // The reported line mates in as many moves as the score says, starting
    // with the best move.
    const last = INFO.exec(info.at(-1));
    assert.deepEqual([last?.[2], Number(last?.[3])], ['mate', mate], info.join('\n'));
    const line = info.at(-1).split(' pv ')[1].split(' ');
    assert.equal(line[0], move);
    for (const m of line) chess.move(legal(chess, m));
    assert.deepEqual([line.length, chess.isCheckmate()], [2 * mate - 1, true], info.at(-1));
  }
});

test('stop ends go mate when no mate is near', async () => {
  const e = await startUci();
  e.send('position startpos');
  e.send('go mate 20');
  await e.expect(/(?:^|\n)info depth 3 /, 10000);
  e.send('stop');
  const m = await e.expect(BESTMOVE, 10000);
  assert.match(m.before, /\ninfo string stopped before a mate in 20 was found\n/);
  assert.ok(legal(new Chess(), m[1]), m[1]);
});

test('score mate N counts the moves of the line, negative for the side that is mated, also after the game went there before', async () => {
  const e = await startUci();
  for (const [fen, mate, line] of [
    ['6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', '1', 'a1a8'],
    ['kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', '2', 'a1a6 b7a6 b6b7'],
    ['kbK5/pp6/RP6/8/8/8/8/8 b - - 0 1', '-1', 'b7a6 b6b7'],
    // The root stood once before in the game: its line still ends in the mate.
    ['7k/8/5K2/8/8/8/8/R7 w - - 0 1 moves a1a2 h8h7 a2a1 h7h8', '2', 'f6f7 h8h7 a1h1'],
  ]) {
    e.send(`position fen ${fen}`);
    const { info } = await go(e, 'depth 4');
    const last = INFO.exec(info.at(-1));
    assert.deepEqual([last?.[2], last?.[3], info.at(-1).split(' pv ')[1]], ['mate', mate, line], fen);
  }
});

test('going back to a position that stood once before in the game is no draw', async () => {
  // Black is winning; Be7-f8-e7 has been played once, and going back to f8
  // is not yet a repetition that draws.
  const e = await startUci();
  e.send('position fen 2r3k1/ppq1bb2/6pQ/3npp1p/P3p3/1P2P1P1/1RPN1P1P/2BR2K1 b - - 3 28 moves e7f8 h6g5 f8e7 g5h6');
  const { move, info } = await go(e, 'depth 8', 120000);
  assert.equal(move, 'd5f6');
  const last = INFO.exec(info.at(-1));
  assert.equal(last?.[2], 'cp');
  assert.ok(Number(last[3]) > 200, info.at(-1));
});

test('a position without a legal move is answered with bestmove 0000', async () => {
  const e = await startUci();
  e.send('position fen 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1 moves a1a8');
  const mated = await go(e, 'depth 3');
  assert.deepEqual([mated.info, mated.move], [['info depth 0 score mate 0'], '0000']);
  e.send('position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1');
  const stalemate = await go(e, 'movetime 100');
  assert.deepEqual([stalemate.info, stalemate.move], [['info depth 0 score cp 0'], '0000']);
});

test('a single legal move under a timed go gets one info line with its score', async () => {
  // The king in check from the rook, which it must take.
  const fen = '4k3/8/8/8/8/8/3r4/q3K3 w - - 0 1';
  for (const [args, options] of [
    ['wtime 10000 btime 10000', []],
    ['movetime 1000', []],
    ['wtime 10000 btime 10000 winc 100 binc 100', [['MultiPV', '3']]],
    ['movetime 1000', [['UCI_LimitStrength', 'true'], ['UCI_Elo', '600']]],
  ]) {
    const e = await startUci();
    for (const [name, value] of options) e.send(`setoption name ${name} value ${value}`);
    e.send(`position fen ${fen}`);
    const { move, info } = await go(e, args);
    const what = `${args} ${JSON.stringify(options)}:\n${info.join('\n')}`;
    assert.equal(move, 'e1d2', what);
    assert.equal(info.length, 1, what);
    assert.match(info[0], options[0]?.[0] === 'MultiPV' ? / multipv 1 / : /^(?!.* multipv )/, what);
    assert.match(info[0].replace(' multipv 1', ''), INFO, what);
    assert.equal(info[0].split(' pv ')[1].split(' ')[0], 'e1d2', what);
  }
});

test('quit ends the program with status 0, also during a search; so does the end of input', async () => {
  const e = await startUci();
  e.send('position startpos');
  e.send('go infinite');
  await e.expect(/(?:^|\n)info depth 2 /, 10000);
  e.send('quit');
  assert.equal(await e.waitExit(10000), 0);

  const f = await startUci();
  f.send('go infinite');
  await f.expect(/(?:^|\n)info depth 2 /, 10000);
  f.closeInput();
  assert.equal(await f.waitExit(10000), 0);

  const g = await startUci();
  g.send('position startpos moves e2e4');
  await ready(g);
  g.closeInput();
  assert.equal(await g.waitExit(10000), 0);
  assert.equal(journal(g), pad('e4'));
});

test('a line past the reader is ignored with a notice', async () => {
  const e = await startUci();
  e.send('position startpos moves ' + 'g1f3 '.repeat(30000));
  assert.equal(await ready(e), 'info string a line longer than 131071 characters is ignored\n');
  e.send('position startpos moves e2e4');
  assert.equal(await ready(e), '');
  assert.equal(journal(e), pad('e4'));
});

// Where the move played is not the first of the last line shown, that
// move's line comes last: the take-over of an iteration that the node limit
// ended during its re-search (its score a lower bound), and a level's choice
// of another line than the first.
test('bestmove is the first move of the last line shown before it', async () => {
  const TAKEOVER = '3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1';
  const MIDDLEGAME = 'r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8';
  const LEVEL = [['UCI_LimitStrength', 'true'], ['UCI_Elo', '800']];
  const cases = [
    { name: 'take-over cut short', fen: TAKEOVER, go: 'nodes 400000', options: [], bound: ' lowerbound' },
    { name: 'level, seed 1', fen: MIDDLEGAME, go: 'depth 6', options: [...LEVEL, ['Seed', '1']], bound: '' },
    { name: 'level, seed 5', fen: MIDDLEGAME, go: 'depth 6', options: [...LEVEL, ['Seed', '5']], bound: '' },
  ];
  let unlikeFirst = 0;
  for (const c of cases) {
    const e = await startUci();
    for (const [name, value] of c.options) e.send(`setoption name ${name} value ${value}`);
    e.send(`position fen ${c.fen}`);
    const { move, info } = await go(e, c.go);
    const lines = info.filter((l) => / pv /.test(l));
    const last = lines.at(-1);
    assert.match(
      last,
      /^info depth \d+ score cp -?\d+( lowerbound)? nodes \d+ time \d+ nps \d+ hashfull \d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+$/,
      c.name,
    );
    assert.equal(last.split(' pv ')[1].split(' ')[0], move, `${c.name}: ${last}`);
    assert.equal(/ lowerbound /.test(last) ? ' lowerbound' : '', c.bound, c.name);
    // The case shows the fault only where the line before began with another move.
    if (lines.length > 1 && !lines.at(-2).includes(` pv ${move}`)) unlikeFirst++;
    e.send('quit');
    await e.exited;
  }
  assert.equal(unlikeFirst, cases.length, 'in every case the line before shows another move');
});

test('UCI_ShowWDL puts the chances in permille after every score, and only while it is on', async () => {
  const e = await startUci();
  const WDL = / score (?:cp|mate) -?\d+ wdl (\d+) (\d+) (\d+)(?: lowerbound| upperbound)? nodes /;
  // Off by default: the lines stay as they were.
  e.send('position startpos moves e2e4');
  assert.ok((await go(e, 'depth 3')).info.every((l) => INFO.test(l)));
  e.send('setoption name UCI_ShowWDL value true');
  for (const [position, limits, check] of [
    // A level position: about as many wins as losses.
    ['startpos', 'depth 4', ([w, , l]) => Math.abs(w - l) < 100],
    // A queen up for the side to move, and a queen down.
    ['fen 4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1', 'depth 4', ([w]) => w > 900],
    ['fen 4k3/8/8/8/8/8/3Q4/4K3 b - - 0 1', 'depth 4', ([, , l]) => l > 900],
    // A mate in one is won, with mate or not; MultiPV's lines carry it too.
    ['fen 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', 'depth 4', (wdl, line) => !/mate/.test(line) || wdl.join() === '1000,0,0'],
    ['fen 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', 'mate 1', (wdl) => wdl.join() === '1000,0,0'],
  ]) {
    e.send(`position ${position}`);
    const { info } = await go(e, limits);
    const scored = info.filter((l) => / score /.test(l));
    assert.ok(scored.length > 0, position);
    for (const line of scored) {
      const m = WDL.exec(line);
      assert.ok(m, line);
      const wdl = m.slice(1).map(Number);
      assert.equal(wdl[0] + wdl[1] + wdl[2], 1000, line);
      assert.ok(check(wdl, line), `${position}: ${line}`);
    }
  }
  e.send('setoption name MultiPV value 2');
  e.send('position startpos');
  const lines = (await go(e, 'depth 3')).info.filter((l) => / multipv /.test(l));
  assert.ok(lines.length >= 2 && lines.every((l) => WDL.test(l)), lines.join('\n'));
  e.send('setoption name MultiPV value 1');
  // No legal move: the result is known.
  e.send('position fen 6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1 moves a1a8');
  assert.deepEqual((await go(e, 'depth 3')).info, ['info depth 0 score mate 0 wdl 0 0 1000']);
  e.send('position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1');
  assert.deepEqual((await go(e, 'depth 3')).info, ['info depth 0 score cp 0 wdl 0 1000 0']);
  e.send('setoption name UCI_ShowWDL value false');
  e.send('position startpos');
  assert.ok((await go(e, 'depth 3')).info.every((l) => INFO.test(l)));
});
