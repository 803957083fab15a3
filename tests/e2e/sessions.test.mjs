// Random sessions in both protocols, each checked against a model of what
// must come back: every "ping N" is answered by a line that starts with
// "pong N", in order; every go by exactly one bestmove, legal in the GUI's
// position (the strict client's model); every move the engine plays is legal
// and its turn; the journal is the game (xboard) or a prefix of it (UCI).
// The sessions follow from one seed: SESSIONS_SEED (20270103), SESSIONS
// xboard sessions and three times as many UCI ones (10 and 30 here; `make
// soak` runs many more). A failure names
// its session and the lines sent, which replay it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Chess } from 'chess.js';
import { startTarvik } from './lib/engine.mjs';
import { describe, test } from 'node:test';
import './lib/harness.mjs';
import { StrictUci, uciMove } from './lib/uci-strict.mjs';

const SEED = Number(process.env.SESSIONS_SEED ?? 20270103);
const SESSIONS = Number(process.env.SESSIONS ?? 10);
// Search threads of every UCI session (SESSIONS_THREADS); without it, each
// session takes 1 to 4 and changes them as it goes.
const THREADS = process.env.SESSIONS_THREADS && Number(process.env.SESSIONS_THREADS);
// A UCI session takes about a third of an xboard one's time: three times as many.
const UCI_SESSIONS = 3 * SESSIONS;
// A session's commands, besides the pings that check them.
const XBOARD_COMMANDS = 30;
const UCI_COMMANDS = 60;
// Past it, a hang: every search here ends within a second of its own limits.
const CEILING = 30000;

const FENS = [
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8',
  '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1', // mate in 1
  'kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1', // mate in 2
  '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', // stalemate
  '3n3k/4P3/8/8/8/8/8/4K3 w - - 0 1', // promotions
  'r3k2r/pppq1ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 4 8', // castling both ways
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3', // en passant
  '8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40',
];
const BAD_FENS = ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1', '8/8/8/8/8/8/8/8 w - - 0 1', 'nonsense'];
const GARBAGE = ['xyzzy', 'zz', 'i9', 'hint', 'bk', '', '   ', '\t', 'debug on', 'register later', 'xboard'];

// mulberry32: the same sessions from the same seed.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

const counts = { sessions: 0, commands: 0, pings: 0, gos: 0, failures: 0 };

// The words of the journal's move lines.
function journalMoves(dir) {
  return fs
    .readFileSync(path.join(dir, 'game.txt'), 'utf8')
    .split('\n')
    .map((l) => l.trim().split(/\s+/)[0])
    .filter((w) => w);
}

// Runs `sessions` sessions of `one`, each with its own generator; a failure
// is counted and reported with the lines that session sent.
async function runSessions(protocol, sessions, one) {
  const failures = [];
  for (let s = 0; s < sessions; s++) {
    const rand = generator(SEED + s * 7919 + (protocol === 'uci' ? 1 : 0));
    const sent = [];
    counts.sessions++;
    try {
      await one(rand, sent);
    } catch (err) {
      counts.failures++;
      // The whole output goes to a file beside the engine's journal.
      const e = sent.engine;
      const file = e ? path.join(e.cwd, 'output.txt') : '(none)';
      if (e) fs.writeFileSync(file, e.text);
      failures.push(`${protocol} session ${s} (seed ${SEED}): ${err.message}\nlines sent:\n${sent.join('\n')}\noutput: ${file}`);
    }
  }
  assert.equal(failures.length, 0, failures.join('\n\n'));
}

// xboard: one GUI's session. The model follows the flags the commands set
// (the engine's side, force, analysis) and the game; the engine's moves come
// from its output.
async function xboardSession(rand, sent) {
  const e = await startTarvik();
  sent.engine = e;
  const send = (line) => {
    sent.push(line);
    counts.commands++;
    e.send(line);
  };
  const m = { chess: new Chess(), engine: 'b', force: false, analyzing: false };
  let pings = 0;
  send('xboard');
  send('protover 2');
  await e.expect('feature done=1\n', CEILING);
  send('st 0');
  send('sd 2');

  // ping, then everything before its pong checked against the model.
  const check = async (line = null) => {
    const n = ++pings;
    counts.pings++;
    send(line ?? `ping ${n}`);
    const got = await e.expect(new RegExp(`(?:^|\\n)pong ${n}\\n`), CEILING);
    const before = got.before.split('\n');
    let resigning = false; // the words came; the protocol's resign follows, and no move
    for (const l of before) {
      if (/^pong /.test(l) || /pong \d/.test(l)) throw new Error(`"${l}" before pong ${n}`);
      if (/^\?\?tarvik::/.test(l)) throw new Error(`fatal line ${l}`);
      if (l === 'tarvik resigns') resigning = true;
      if (l === 'resign') {
        if (!resigning) throw new Error('resign without its words');
        m.force = true;
        resigning = false;
      }
      const move = /^move (\S+)$/.exec(l);
      if (!move) continue;
      if (m.force || resigning || m.chess.turn() !== m.engine) {
        throw new Error(`move ${move[1]} out of turn in ${m.chess.fen()}`);
      }
      try {
        m.chess.move(move[1]);
      } catch {
        throw new Error(`move ${move[1]} is illegal in ${m.chess.fen()}`);
      }
    }
    if (resigning) throw new Error('resigned in words only');
    const over = m.chess.isCheckmate() || m.chess.isStalemate();
    if (!m.force && m.chess.turn() === m.engine && !over) throw new Error(`no move in ${m.chess.fen()}`);
    assert.deepEqual(journalMoves(e.cwd), m.chess.history(), `journal at pong ${n}`);
  };

  for (let i = 0; i < XBOARD_COMMANDS; i++) {
    // Analysis reads its input every tenth of a second: it is left soon.
    const roll = m.analyzing && rand.chance(0.3) ? 60 : rand.below(100);
    const moves = m.chess.moves({ verbose: true });
    if (roll < 40 && moves.length > 0) {
      const mv = rand.pick(moves);
      send(rand.chance(0.7) ? mv.san : mv.lan);
      m.chess.move(mv);
    } else if (roll < 45) {
      send('go');
      m.force = false;
      m.engine = m.chess.turn();
    } else if (roll < 50) {
      send('force');
      m.force = true;
    } else if (roll < 54) {
      send('new');
      send('sd 2');
      m.chess = new Chess();
      m.force = false;
      m.engine = 'b';
    } else if (roll < 60) {
      const word = rand.pick(['undo', 'remove']);
      send(word);
      for (let k = 0; k < (word === 'undo' ? 1 : 2); k++) m.chess.undo();
    } else if (roll < 64) {
      if (m.analyzing) {
        send(rand.pick(['exit', 'quit']));
        m.analyzing = false;
      } else {
        send('analyze');
        Object.assign(m, { analyzing: true, force: true });
      }
    } else if (roll < 68) {
      // A game of its own, the engine on the side not to move; a FEN that
      // cannot be set up changes nothing.
      if (rand.chance(0.8)) {
        const fen = rand.pick(FENS);
        send(`setboard ${fen}`);
        m.chess = new Chess(fen);
        m.engine = m.chess.turn() === 'w' ? 'b' : 'w';
      } else {
        send(`setboard ${rand.pick(BAD_FENS)}`);
      }
    } else if (roll < 71) {
      send(rand.pick(['white', 'black']));
    } else if (roll < 73) {
      send('result 1-0 {White mates}');
      m.force = true;
    } else if (roll < 80) {
      send(rand.pick(['post', 'nopost', 'hard', 'easy', 'random', 'computer', 'otim 1000', 'time 1000', 'st 0', `sd ${1 + rand.below(3)}`, 'name someone', '.', 'accepted san', 'variant normal']));
    } else if (roll < 88) {
      send(rand.pick(GARBAGE));
    } else if (roll < 93) {
      // A burst of pings without waiting: answered in order.
      for (let k = rand.below(4); k > 0; k--) await check();
    } else {
      // Longer than the 255 characters of a line: read as several.
      await check(`${' '.repeat(255 + rand.below(200))}ping ${pings + 1}`);
      continue;
    }
    await check();
  }
  if (rand.chance(0.5)) {
    e.closeInput();
  } else {
    send('quit');
    if (m.analyzing) send('quit');
  }
  assert.equal(await e.waitExit(CEILING), 0, 'exit status');
}

// The limits of a go whose search ends by itself soon.
function finiteGo(rand, chess) {
  const legal = chess?.moves({ verbose: true }) ?? [];
  return rand.pick([
    () => `depth ${1 + rand.below(4)}`,
    () => `nodes ${1 + rand.below(20000)}`,
    () => `movetime ${1 + rand.below(80)}`,
    () => `wtime ${rand.below(3000)} btime ${rand.below(3000)} winc ${rand.below(50)} binc ${rand.below(50)}`,
    () => `wtime 99999999999999999999 btime -5 movestogo ${rand.below(5)} movetime 30`,
    () => `mate ${1 + rand.below(2)} depth 3`,
    () => `depth 2 searchmoves ${legal.slice(0, 1 + rand.below(3)).map((mv) => mv.lan).join(' ')} e2e5`,
  ])();
}

// UCI: the strict client checks every line and bestmove; the session adds
// the journal against the game of the last position that was taken.
async function uciSession(rand, sent) {
  const c = await StrictUci.start();
  sent.engine = c.engine;
  counts.commands++;
  sent.push('uci');
  const send = (line) => {
    sent.push(line);
    counts.commands++;
    c.send(line);
  };
  let gos = 0;
  send(`setoption name Threads value ${THREADS || 1 + rand.below(4)}`);
  let taken = []; // the SAN moves of the last position that could be taken
  let start = 'startpos';
  let moves = [];
  const go = (args) => {
    gos++;
    counts.gos++;
    send(`go ${args}`);
  };
  // Waits until every isready sent has its readyok (the strict client
  // counts them). With no search outstanding when it was sent, every line
  // before it has been read.
  const ready = async () => {
    counts.pings++;
    const idle = c.searches.length === 0;
    send('isready');
    const deadline = Date.now() + CEILING;
    while (c.readyAsked > 0) {
      if (Date.now() > deadline || c.engine.exitCode !== undefined) throw new Error('isready without readyok');
      await c.engine.nextEvent(1000);
    }
    c.assertClean();
    if (!idle) return;
    const journal = journalMoves(c.engine.cwd);
    const n = journal.length;
    if (n < taken.length - 1 || n > taken.length || taken.slice(0, n).join(' ') !== journal.join(' ')) {
      throw new Error(`journal ${journal.join(' ')} is no prefix of the game ${taken.join(' ')}`);
    }
  };
  const position = (line) => {
    send(line);
    if (c.position.chess) taken = c.position.chess.history();
  };

  for (let i = 0; i < UCI_COMMANDS; i++) {
    const roll = rand.below(100);
    const running = c.searches[0];
    const chess = c.position.chess;
    if (roll < 25) {
      // The GUI's game goes on, is taken back, or starts elsewhere.
      const what = rand.below(10);
      if (what < 5 && chess) {
        const board = new Chess(chess.fen());
        for (let k = rand.below(3); k > 0 && !board.isGameOver(); k--) {
          const mv = rand.pick(board.moves({ verbose: true }));
          board.move(mv);
          moves.push(mv.lan.slice(0, 4) + (rand.chance(0.5) ? mv.lan.slice(4).toUpperCase() : mv.lan.slice(4)));
        }
      } else if (what < 7) {
        moves = moves.slice(0, Math.max(0, moves.length - 1 - rand.below(3)));
      } else if (what < 9) {
        start = rand.chance(0.3) ? 'startpos' : `fen ${rand.pick(FENS)}`;
        moves = [];
      } else {
        // Refused: the client then expects bestmove 0000. A bad FEN leaves
        // the game as it was; at an illegal move it keeps the moves before.
        const line = rand.pick([`position fen ${rand.pick(BAD_FENS)}`, 'position', 'position startpos moves e2e4 e2e4']);
        send(line);
        if (line.endsWith('e2e4')) taken = ['e4'];
        continue;
      }
      position(`position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`);
    } else if (roll < 50) {
      const kind = rand.below(10);
      if (kind < 7) go(finiteGo(rand, chess));
      else if (kind < 8) go('infinite');
      else go(`ponder ${finiteGo(rand, chess)}`);
    } else if (roll < 60 && running && !running.released) {
      // Only a search that cannot end by itself is the one a stop reaches.
      send(running.ponder && rand.chance(0.5) ? 'ponderhit' : 'stop');
    } else if (roll < 70) {
      await ready();
    } else if (roll < 75) {
      send('ucinewgame');
      start = 'startpos';
      moves = [];
      taken = [];
    } else if (roll < 83) {
      send(
        rand.pick([
          'setoption name Ponder value TRUE',
          'setoption name ponder value false',
          `setoption name Move Overhead value ${rand.below(100)}`,
          'setoption name Move Overhead value 42 extra',
          'setoption name Clear Hash',
          `setoption name Hash value ${1 << rand.below(6)}`,
          `setoption name Threads value ${THREADS || 1 + rand.below(4)}`,
          'setoption name Nonexistent value 3',
        ]),
      );
    } else if (roll < 88) {
      // A line in two pieces: the rest comes a little later.
      const line = rand.pick(['isready', 'setoption name Clear Hash', 'debug off']);
      const cut = 1 + rand.below(line.length - 1);
      const write = c.engine.send.bind(c.engine);
      c.engine.send = () => c.engine.proc.stdin.write(line.slice(0, cut));
      if (line === 'isready') counts.pings++;
      send(line);
      c.engine.send = write;
      await new Promise((r) => setTimeout(r, rand.below(30)));
      c.engine.proc.stdin.write(line.slice(cut) + '\n');
    } else {
      send(rand.pick(GARBAGE));
    }
  }
  if (rand.chance(0.3)) {
    // A GUI that closes the pipe gets no answer to what is still searching.
    c.engine.closeInput();
    assert.equal(await c.engine.waitExit(CEILING), 0, 'exit status');
    c.assertClean();
    return;
  }
  // Every go answers once its search is released.
  const deadline = Date.now() + CEILING;
  while (c.answers.length < gos) {
    const s = c.searches[0];
    if (s && !s.released) send('stop');
    if (Date.now() > deadline) throw new Error(`${gos - c.answers.length} of ${gos} go without a bestmove`);
    await c.engine.nextEvent(1000);
  }
  c.assertClean();
  await ready();
  assert.equal(c.answers.length, gos, 'one bestmove a go');
  assert.equal(await c.quit(CEILING), 0, 'exit status');
}

describe('random sessions', () => {
  test('random xboard sessions answer every ping in order and play only legal moves in turn', async () => {
    await runSessions('xboard', SESSIONS, xboardSession);
  });

  test('random UCI sessions answer every go once, legally, and keep the journal a prefix of the game', async () => {
    await runSessions('uci', UCI_SESSIONS, uciSession);
  });

  test('the counts of the sessions', async () => {
    console.log(`sessions ${counts.sessions} commands ${counts.commands} pings ${counts.pings} gos ${counts.gos} failures ${counts.failures}`);
    assert.ok(counts.sessions === SESSIONS + UCI_SESSIONS && counts.pings > 0 && counts.gos > 0);
  });
});

