// The xboard protocol as a GUI sees it: commands, moves, the journal, the
// engine's replies and the announcements of a finished game.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Chess } from 'chess.js';
import { journal, startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const INITIAL = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const MIDDLE_GAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';

// The engine's move as the GUI reads it: two empty lines, then "move SAN".
const MOVE = /\n\n\nmove (\S+)\n/;

const journalLine = (san, score) => `${san.padStart(7)} tarvik ${score}\n`;

// Waits for the engine's move and checks it and its journal line; returns the SAN.
async function engineMove(e, chess) {
  const [, san] = await e.expect(MOVE, 20000);
  const legal = chess.moves();
  assert.ok(legal.includes(san), `${san} is one of ${legal.join(' ')}`);
  chess.move(san);
  await e.sync(99);
  const last = journal(e).split('\n').at(-2) + '\n';
  assert.match(last, /^ *\S+ tarvik -?\d+\.\d{3}\n$/);
  assert.equal(last.slice(0, 7), san.padStart(7));
  return san;
}

// A fresh engine that has answered 1. e4 as Black.
async function afterFirstReply() {
  const e = await startTarvik();
  const chess = new Chess();
  e.send('st 0');
  e.send('e4');
  chess.move('e4');
  await engineMove(e, chess);
  return { e, chess };
}

// Sends the first legal move of the side to move, as the opponent.
function playAnyMove(e, chess) {
  const san = chess.moves()[0];
  e.send(san);
  chess.move(san);
}

test('a journal left from an earlier run is emptied at start-up', async () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'game.txt'), '     e4\n     e5\n    Nf3 tarvik 12.000\n');
  const e = await startTarvik({ cwd: dir });
  // The prompt comes just before the journal is emptied: wait for an answer first.
  assert.equal(await e.sync(1), '');
  assert.equal(journal(e), '');
  e.send('force');
  e.send('e4');
  assert.equal(await e.sync(1), '');
  assert.equal(journal(e), '     e4\n');
});

test('protover 2 lists the fourteen features in order, xboard asks for time', async () => {
  const e = await startTarvik();
  e.send('xboard');
  e.send('protover 2');
  assert.equal(
    await e.sync(1),
    [
      'feature done=0',
      'feature colors=1',
      'feature myname="TARVIK v3.51 XV, H. Dorvalen"',
      'feature time=1',
      'feature pause=0',
      'feature variants="normal"',
      'feature sigint=0',
      'feature sigterm=0',
      'feature ping=1',
      'feature name=1',
      'feature reuse=0',
      'feature san=1',
      'feature setboard=1',
      'feature analyze=1',
      'feature done=1',
      '',
    ].join('\n'),
  );
});

test('ping answers with its number, or 0 without one', async () => {
  const e = await startTarvik();
  for (const [line, answer] of [
    ['ping 7', 'pong 7\n'],
    ['ping -3', 'pong -3\n'],
    ['ping', 'pong 0\n'],
    ['ping x', 'pong 0\n'],
  ]) {
    e.send(line);
    assert.equal((await e.expect(/pong .*\n/)).at(0), answer, line);
  }
});

test('moves in SAN, in coordinates and as prefixes enter the journal as SAN', async () => {
  const e = await startTarvik();
  e.send('force');
  // word typed -> SAN recorded
  const moves = [
    ['e4', 'e4'],
    ['e7e5', 'e5'],
    ['Nf', 'Nf3'],
    ['b8c', 'Nc6'],
    ['Bb5', 'Bb5'],
    ['a6', 'a6'],
    ['b5c6', 'Bxc6'],
    ['dxc6', 'dxc6'],
    ['O-O', 'O-O'],
    ['Qd4', 'Qd4'],
    ['d2', 'd3'], // a coordinate prefix: d2d3 comes before d2d4
  ];
  for (const [word] of moves) e.send(word);
  assert.equal(await e.sync(1), '', 'moves in force mode print nothing');
  assert.equal(journal(e), moves.map(([, san]) => san.padStart(7) + '\n').join(''));
});

test('the standard coordinate forms of castling and promotion are taken as those moves', async () => {
  const e = await startTarvik();
  e.send('force');
  for (const [fen, words, sans] of [
    ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1g1', 'e8c8'], ['O-O', 'O-O-O']],
    ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1c1', 'e8g8'], ['O-O-O', 'O-O']],
    ['1n2k3/P1P5/8/8/8/8/K6p/8 w - - 0 1', ['a7a8q', 'h2h1r', 'c7b8n'], ['a8=Q', 'h1=R', 'cxb8=N']],
  ]) {
    e.send(`setboard ${fen}`); // before any go: the journal is emptied
    for (const word of words) e.send(word);
    assert.equal(await e.sync(1), '');
    assert.equal(journal(e), sans.map((san) => san.padStart(7) + '\n').join(''), words.join(' '));
  }
});

test('words that are neither commands nor legal moves are dropped without a word', async () => {
  const e = await startTarvik();
  e.send('force');
  e.send('e4');
  for (const word of ['foo', 'e5x', 'Ke2', 'e2e4', 'E5', 'e7e5q', 'e8g8', 'x'.repeat(300), 'name Someone', 'otim 100', '.'])
    e.send(word);
  e.send('   ');
  e.send('');
  assert.equal(await e.sync(1), '');
  assert.equal(journal(e), '     e4\n');
});

test("the engine answers a move with 'move' and records it with its score", async () => {
  const { e } = await afterFirstReply();
  const j = journal(e).split('\n');
  assert.equal(j[0], '     e4');
  assert.match(j[1], /^ *\S+ tarvik -?\d+\.\d{3}$/);
});

test('go makes the engine play the side to move', async () => {
  const e = await startTarvik();
  const chess = new Chess();
  e.send('st 0');
  e.send('force');
  e.send('d4');
  chess.move('d4');
  e.send('go');
  await engineMove(e, chess); // as Black
  e.send('force');
  playAnyMove(e, chess);
  e.send('go');
  await engineMove(e, chess); // now as Black again, after a switch through force
  assert.equal(journal(e).split('\n').length, 5);
});

test('new empties the journal and restores the initial position, the engine plays Black', async () => {
  const e = await startTarvik();
  e.send('st 0');
  e.send('force');
  e.send('setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1');
  e.send('O-O-O');
  await e.sync(1);
  assert.equal(journal(e), '  O-O-O\n');
  e.send('new');
  await e.sync(2);
  assert.equal(journal(e), '');
  const chess = new Chess();
  e.send('e4');
  chess.move('e4');
  await engineMove(e, chess);
});

test('result stops the engine until go', async () => {
  const { e, chess } = await afterFirstReply();
  e.send('result 1-0 {White resigns}');
  playAnyMove(e, chess);
  assert.doesNotMatch(await e.collect(500), /move/);
  e.send('go');
  await engineMove(e, chess);
});

// A game to set a position into: a fresh engine, one told 1. e4 in force
// mode, or one that has answered 1. e4 as Black.
async function gameBefore(kind) {
  if (kind === 'playing') return (await afterFirstReply()).e;
  const e = await startTarvik();
  if (kind === 'force') {
    e.send('force');
    e.send('e4');
  }
  return e;
}

test('setboard never moves: it empties the journal, a move from the GUI is answered, go plays the side to move', async () => {
  const BLACK_TO_MOVE = 'rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3';
  const KINGS = '4k3/8/8/8/8/8/8/4K3 w - - 0 1'; // e4 of an old journal does not fit it
  for (const [kind, fix, fen, then] of [
    ['fresh', null, BLACK_TO_MOVE, 'move'], // before any go: the engine had Black
    ['fresh', null, INITIAL, 'move'],
    ['playing', null, KINGS, 'move'],
    ['playing', null, BLACK_TO_MOVE, 'move'],
    ['playing', 'white', INITIAL, 'move'],
    ['fresh', 'black', BLACK_TO_MOVE, 'move'],
    ['force', null, KINGS, 'go'],
    ['force', null, BLACK_TO_MOVE, 'go'],
    ['playing', null, INITIAL, 'go'],
  ]) {
    const label = `${kind} ${fix ?? ''} ${fen} ${then}`;
    const e = await gameBefore(kind);
    e.send('st 0');
    if (fix) e.send(fix);
    e.send(`setboard ${fen}`);
    assert.doesNotMatch(await e.sync(1), /move/, label);
    assert.equal(journal(e), '', label);
    const chess = new Chess(fen);
    if (then === 'go') {
      e.send('go');
    } else {
      const reply = chess.moves()[0];
      e.send(reply);
      chess.move(reply);
    }
    await engineMove(e, chess);
    assert.equal(journal(e).split('\n').length, then === 'go' ? 2 : 3, label);
  }
});

test('after rejected san the moves and lines are in coordinates, the journal keeps SAN; accepted san undoes it', async () => {
  const e = await startTarvik();
  e.send('st 1');
  e.send('rejected san');
  e.send('setboard 7k/4P3/6K1/8/8/8/8/8 w - - 0 1'); // e8=Q# or e8=R#
  e.send('go');
  const m = await e.expect(MOVE, 20000);
  assert.match(m[1], /^e7e8[qr]$/);
  for (const [, moves] of m.before.matchAll(/(?:^|\n)\d+ -?\d+ \d+ \d+ +(\S[^\n]*)/g)) {
    assert.match(moves, /^([a-h][1-8][a-h][1-8][qrbn]? ?)+$/, moves);
  }
  await e.sync(1);
  assert.match(journal(e), /^  e8=[QR]# tarvik \d+\.\d{3}\n$/);
  // Input in either notation, as before.
  e.send('new');
  e.send('force');
  for (const move of ['e2e4', 'e5', 'g1f3', 'Nc6', 'Bc4', 'f8c5']) e.send(move);
  e.send('go');
  assert.match((await e.expect(MOVE, 20000))[1], /^[a-h][1-8][a-h][1-8]$/);
  await e.sync(2);
  assert.match(journal(e), /^     e4\n     e5\n    Nf3\n    Nc6\n    Bc4\n    Bc5\n *[^\n ]+ tarvik /);
  e.send('accepted san');
  e.send('new');
  e.send('e4');
  assert.match((await e.expect(MOVE, 20000))[1], /^[a-hNBRQKO]/);
  assert.doesNotMatch(journal(e), /[a-h][1-8][a-h][1-8]/);
});

test('a setboard that cannot be a position is answered and changes nothing: the game goes on', async () => {
  for (const [text, line] of [
    [`${INITIAL} ${'x'.repeat(32)}`, 786], // a word past its bound
    ['8/8/8/8/8/8/8/8 w - - 0 1', 2008], // no white king (PyChess sends it)
    ['4k3/8/8/8/8/8/8/4R1K1 w - - 0 1', 2030], // the side not to move is in check
    ['', 1903],
  ]) {
    const { e, chess } = await afterFirstReply();
    const before = journal(e);
    e.send(`setboard ${text}`);
    // The refusal names the text refused (PyChess tells its own from it).
    const named = text ? `: ${text}` : '';
    assert.equal(await e.sync(1), `tellusererror Illegal position${named}\nError (illegal position): ??tarvik::${line}\n`, text);
    assert.equal(journal(e), before, text);
    // Still Black in the same game, and not in force mode.
    const move = chess.moves()[0];
    e.send(move);
    chess.move(move);
    await engineMove(e, chess);
  }
  // In force mode it stays in force mode.
  const e = await startTarvik();
  e.send('force');
  e.send('setboard  8/8/8/8/8/8/8/8 w - - 0 1 ');
  e.send('e4');
  assert.match(await e.sync(2), /^tellusererror Illegal position: 8\/8\/8\/8\/8\/8\/8\/8 w - - 0 1\n[^]*::2008\n$/);
  assert.equal(journal(e), '     e4\n');
});

test('an input line longer than the buffer is read as several lines', async () => {
  // Pieces of 255 characters: the second case cuts "xe5" after its x.
  for (const [line, moves] of [
    ['e4' + ' '.repeat(253) + 'e5' + ' '.repeat(260) + 'Nf3', '     e4\n     e5\n    Nf3\n'],
    ['e4' + ' '.repeat(252) + 'xe5', '     e4\n     e5\n'],
  ]) {
    const e = await startTarvik();
    e.send('force');
    e.send(line);
    await e.sync(1);
    assert.equal(journal(e), moves, line.length);
  }
});

test('st and time give the time of a search, time not under st until level', async () => {
  // The wall-clock time to the move: st less 0.1 s for sending it, a
  // twentieth of the clock in whole seconds, 0.1 s where that is 0.
  for (const [commands, ms] of [
    [['st 2'], 1900],
    [['time 6000'], 3000],
    [['time 1999'], 100],
    [['st 3', 'time 300', 'otim 300'], 2900], // a GUI's clock under a fixed time per move
    [['st 3', 'level 40 5 0', 'time 4000'], 2000],
  ]) {
    const command = commands.join(', ');
    const e = await startTarvik();
    e.send('force');
    e.send(`setboard ${MIDDLE_GAME}`);
    for (const c of commands) e.send(c);
    await e.sync(1);
    const sent = performance.now();
    e.send('go');
    // The last thinking line before the wall time is the one of the timeout.
    const m = await e.expect(/(?:^|\n)(\d+) (-?\d+) (\d+) (\d+) [^\n]*\n\nWallTime=(\d+) GameTimeUsed=(\d+)\n\n\nmove (\S+)\n/, 20000);
    const took = performance.now() - sent;
    assert.ok(took >= ms * 0.9 && took <= ms + 100, `${command}: ${took.toFixed(0)} ms`);
    // Its processor time cannot be more.
    assert.ok(Number(m[3]) <= Math.round(ms / 1000), `${command}: ${m[0]}`);
    assert.ok(Number(m[5]) >= 1 && Number(m[5]) === Number(m[6]), m[0]);
  }
});

test('a forced move is played at once, without a search, with the score 0', async () => {
  const e = await startTarvik();
  e.send('setboard 7k/8/5K2/8/8/8/8/6R1 b - - 0 1');
  e.send('go');
  const m = await e.expect(MOVE);
  assert.equal(m[1], 'Kh7');
  assert.equal(m.before, '\nforced!'); // its newline is the first of the two before the move
  await e.sync(1);
  assert.equal(journal(e), journalLine('Kh7', '0.000'));
});

test('variant accepts only normal', async () => {
  const e = await startTarvik();
  for (const [line, answer] of [
    ['variant normal', ''],
    ['variant suicide', 'Error: (unsupported variant)\n'],
    ['variant', 'Error: (unsupported variant)\n'],
  ]) {
    e.send(line);
    assert.equal(await e.sync(1), answer, line);
  }
});

test('mate is announced by the state of the game, the result line naming the winner', async () => {
  // Before any go: the analysis wording.
  let e = await startTarvik();
  e.send('setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3');
  assert.equal(await e.sync(1), ' >>> Shortest Mate Found <<< \n');
  // The engine's own mate before any go (its answer to the GUI's g4): the
  // pong after it begins a line.
  e = await startTarvik();
  e.send('st 1');
  e.send('setboard rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2');
  e.send('g4');
  assert.equal((await e.expect(MOVE, 20000))[1], 'Qh4#');
  assert.equal(await e.sync(2), ' >>> Shortest Mate Found <<< \n');

  // The engine, playing Black, mates White.
  e = await startTarvik();
  e.send('st 0');
  e.send('force');
  for (const m of ['f3', 'e5', 'g4']) e.send(m);
  e.send('go');
  const m = await e.expect(MOVE, 20000);
  assert.equal(m[1], 'Qh4#');
  assert.equal(await e.sync(1), 'white is mate!\n0-1 {Black mates}\n');
  assert.equal(await e.sync(2), 'white is mate!\n0-1 {Black mates}\n', 'again on every pass');

  // The opponent, playing White, mates the engine: the result is White's.
  e.send('new'); // read in a pass that still announces the mate
  e.send('setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1'); // after go: the engine keeps Black
  assert.equal(await e.sync(3), 'white is mate!\n0-1 {Black mates}\n');
  e.send('Ra8');
  assert.equal(await e.sync(4), 'black is mate!\n1-0 {White mates}\n');
});

test('stalemate is announced once a game is played', async () => {
  const e = await startTarvik();
  e.send('setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1');
  assert.equal(await e.sync(1), '');
  e.send('go');
  assert.equal(await e.sync(2), 'stale mate!\n1/2-1/2 {stalemate}\n');
});

test('the third occurrence of a position is claimed as a draw', async () => {
  const e = await startTarvik();
  e.send('force');
  for (const m of ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1']) e.send(m);
  assert.equal(await e.sync(1), '');
  e.send('Ng8');
  const claim = 'draw by rep!\n1/2-1/2 {draw by repetition}\n';
  assert.equal(await e.sync(2), claim);
  assert.equal(await e.sync(3), claim, 'again on every pass');
  e.send('e4'); // read in a pass that still claims; the next one does not
  assert.equal(await e.sync(4), claim);
  assert.equal(await e.sync(5), '');
});

test('quit and exit say goodbye and end with status 0', async () => {
  for (const word of ['quit', 'exit']) {
    const e = await startTarvik();
    e.send(word);
    await e.expect("\nTARVIK says 'goodbye'\n");
    assert.equal(await e.waitExit(), 0, word);
  }
});

test('the end of input ends the engine with status 0, also after a search', async () => {
  let e = await startTarvik();
  e.closeInput();
  assert.equal(await e.waitExit(), 0);

  e = await startTarvik();
  e.send('st 0');
  e.send('force');
  e.send('go');
  e.closeInput();
  await e.expect(MOVE, 20000);
  assert.equal(await e.waitExit(), 0);
});

test('a game longer than the history stack ends the program with line 2390', async () => {
  const e = await startTarvik();
  await e.waitForRead(); // the prompt comes before start-up empties the journal
  const shuffle = ['Nf3', 'Nf6', 'Ng1', 'Ng8'];
  const lines = Array.from({ length: 13000 }, (_, i) => shuffle[i % 4].padStart(7) + '\n');
  fs.writeFileSync(path.join(e.cwd, 'game.txt'), lines.join(''));
  e.send('force');
  await e.expect('??tarvik::2390\n', 20000);
  assert.equal(await e.waitExit(), 1);
});

test('five lost searches in a row: the engine warns from the third and resigns at the fifth, in words and by the protocol', async () => {
  const e = await startTarvik();
  e.send('st 0');
  // A bare king against two queens that guard each other; White walks its king along rank 1.
  e.send('setboard 8/8/8/4k3/8/8/Q7/1Q5K b - - 0 1');
  e.send('go');
  const warning = 'tarvik thinking about resigning ..\n';
  const played = [];
  for (let turn = 1; turn <= 4; turn++) {
    const m = await e.expect(/\nWallTime=\d+ GameTimeUsed=\d+\n((?:[^\n]*\n)*?)\n\nmove (\S+)\n/, 20000);
    assert.equal(m[1], turn < 3 ? '' : warning, `turn ${turn}`);
    const reply = ['Kg1', 'Kf1', 'Ke1', 'Kd1'][turn - 1]; // never a repetition, which would score 0
    played.push(m[2], reply);
    e.send(reply);
  }
  // The resignation ends the game: no move comes after it, none is journalled.
  const [, fifth] = await e.expect(/\nWallTime=\d+ GameTimeUsed=\d+\n((?:[^\n]*\n)*?)resign\n/, 20000);
  assert.equal(fifth, `${warning}\ntarvik resigns\n\n\ncomputer resigns\n`);
  assert.equal(await e.sync(1), '', 'no move after resigning');
  const journalled = journal(e).trim().split('\n').map((l) => l.trim().split(' ')[0]);
  assert.deepEqual(journalled, played, 'the journal ends with the last move before the resignation');
  e.send('go');
  await e.expect(MOVE, 20000);
});
