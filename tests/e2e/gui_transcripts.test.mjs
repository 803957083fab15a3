// What real GUIs sent to the engine (fixtures/gui/*.txt, recorded from Scid,
// ChessX, PyChess, GNOME Chess, eboard, XBoard and polyglot), replayed line by line over pipes
// with every answer checked against the position the GUI believes in: no
// move after a setboard, a move only when asked and always legal, analysis of
// the side to move, coordinate moves after "rejected san", the engine alive
// after an impossible position, and three engines in one folder each with a
// game of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures', 'gui');

// The lines a GUI sent, without the comments and block titles of the file.
function transcript(name) {
  return fs
    .readFileSync(path.join(FIXTURES, name), 'utf8')
    .split('\n')
    .filter((l) => l !== '' && !l.startsWith('#'));
}

// The time controls of the recordings would make each search last many
// seconds: a clock of more than 20 s is cut to 20 s and st to 1 s (searches
// of a second).
const shortClock = (line) =>
  line
    .replace(/^(time|otim) (\d+)$/, (_, w, n) => `${w} ${Math.min(Number(n), 2000)}`)
    .replace(/^st (\d+)$/, (_, n) => `st ${Math.min(Number(n), 1)}`);

const THINKING = /(?:^|\n)\d+ -?\d+ \d+ \d+ +(\S+)[^\n]*\n/;
const COORDINATE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
// Whether `move` (SAN or coordinates) is legal in `chess`, which it leaves as it was.
function legal(chess, move) {
  try {
    chess.move(move);
  } catch {
    return false;
  }
  chess.undo();
  return true;
}
const validFen = (fen) => {
  try {
    new Chess(fen);
    return true;
  } catch {
    return false;
  }
};

// Replays an xboard transcript into `e`, checking each answer; returns the
// game as the GUI sees it.
async function replayXboard(e, lines) {
  let chess = new Chess();
  let coordinates = false;
  let n = 0;
  for (const raw of lines) {
    const line = shortClock(raw);
    const [word, ...rest] = line.split(' ');
    e.send(line);
    if (word === 'analyze') {
      // The first line of the analysis names a move of the side to move.
      const [, first] = await e.expect(THINKING);
      assert.ok(legal(chess, first), `${first} is a move of ${chess.fen()}`);
      if (coordinates) assert.match(first, COORDINATE);
    }
    const before = await e.sync(++n);
    const moves = [...before.matchAll(/\nmove (\S+)\n/g)].map((m) => m[1]);
    if (word === 'setboard') {
      const fen = rest.join(' ');
      assert.deepEqual(moves, [], `no move after ${line}`);
      if (validFen(fen)) {
        assert.doesNotMatch(before, /Error|tellusererror/, line);
        chess = new Chess(fen);
      } else {
        const named = fen.trim() ? `: ${fen.trim()}` : '';
        assert.ok(before.startsWith(`tellusererror Illegal position${named}\n`), `${line}: ${before}`);
        assert.match(before, /\nError \(illegal position\): \?\?tarvik::\d+\n$/, line);
      }
      continue;
    }
    if (word === 'rejected' && rest[0] === 'san') coordinates = true;
    if (word === 'new') chess = new Chess();
    if (!line.includes(' ') && legal(chess, line)) chess.move(line); // the GUI's move
    else if (word === 'go') assert.equal(moves.length, 1, `one move after go: ${before}`);
    for (const move of moves) {
      if (coordinates) assert.match(move, COORDINATE);
      assert.ok(legal(chess, move), `${move} in ${chess.fen()}`);
      chess.move(move);
    }
  }
  return chess;
}

// Replays a UCI transcript: every go gets a legal bestmove (an infinite one
// is stopped at its first line), every isready a bare readyok.
async function replayUci(e, lines) {
  let chess = new Chess();
  for (const line of lines) {
    const [word, ...rest] = line.split(' ');
    e.send(line);
    if (word === 'uci') {
      assert.doesNotMatch((await e.expect('uciok\n')).before, /info string/);
    } else if (word === 'isready') {
      assert.equal((await e.expect('readyok\n')).before, '', 'nothing to say about the options');
    } else if (word === 'position') {
      const moves = rest.indexOf('moves');
      chess = rest[0] === 'startpos' ? new Chess() : new Chess(rest.slice(1, moves < 0 ? undefined : moves).join(' '));
      if (moves >= 0) for (const m of rest.slice(moves + 1)) chess.move(m);
    } else if (word === 'go') {
      if (rest.includes('infinite')) {
        await e.expect(/info [^\n]* pv /);
        e.send('stop');
      }
      const [, best] = await e.expect(/bestmove (\S+)/);
      assert.ok(legal(chess, best), `${best} in ${chess.fen()}`);
    }
  }
  e.send('isready');
  await e.expect('readyok\n');
}

test('Scid: setboard and analyze analyse the side to move, and no move is sent', async () => {
  const e = await startTarvik();
  await replayXboard(e, transcript('scid-xboard.txt'));
});

test("XBoard's analysis mode: '.' changes nothing, the move on the board is analysed", async () => {
  const e = await startTarvik();
  const game = await replayXboard(e, transcript('xboard-analysis.txt'));
  assert.deepEqual(game.history(), ['e4']);
  const [, first] = await e.expect(THINKING); // Black's analysis
  assert.ok(legal(game, first), first);
});

test('ChessX: after rejected san the moves and lines are in coordinates, and go plays the side to move', async () => {
  const e = await startTarvik();
  await replayXboard(e, transcript('chessx-xboard.txt'));
  // The journal keeps SAN.
  assert.match(fs.readFileSync(path.join(e.cwd, 'game.txt'), 'utf8'), /^ *[a-hNBRQKO][^\n]* tarvik /);
});

test('PyChess: player, hint and spy in one folder, each alive with a journal and a game of its own', async () => {
  const cwd = tempDir();
  const state = tempDir();
  process.env.XDG_STATE_HOME = state;
  const player = await startTarvik({ cwd, name: 'player' });
  const hint = await startTarvik({ cwd, name: 'hint' });
  const spy = await startTarvik({ cwd, name: 'spy' });
  const journals = [1, 2].map((i) => path.join(state, 'tarvik', `game-${i}.txt`));
  assert.match(hint.text, new RegExp(`another engine uses game\\.txt in [^\\n]+, the journal is ${journals[0]}\\n`));
  assert.match(spy.text, new RegExp(`another engine uses game\\.txt in [^\\n]+, the journal is ${journals[1]}\\n`));

  const game = await replayXboard(player, transcript('pychess-player-xboard.txt'));
  await replayXboard(hint, transcript('pychess-hint-xboard.txt'));
  await replayXboard(spy, transcript('pychess-spy-xboard.txt'));
  // The player's game since its setboard (after the book's Nf3): the user's
  // e5 and the engine's answer.
  const played = game.history();
  assert.equal(played.length, 2);
  const record = fs.readFileSync(path.join(cwd, 'game.txt'), 'utf8');
  assert.match(record, new RegExp(`^     e5\\n *${played[1].replace('+', '\\+')} tarvik -?\\d+\\.\\d{3}\\n$`));
  // Each analyzer keeps a game of its own in its own journal.
  for (const [i, e] of [hint, spy].entries()) {
    e.send('new');
    e.send('force');
    e.send(i === 0 ? 'd4' : 'c4');
    await e.sync(90);
    assert.equal(fs.readFileSync(journals[i], 'utf8'), i === 0 ? '     d4\n' : '     c4\n');
  }
  assert.equal(fs.readFileSync(path.join(cwd, 'game.txt'), 'utf8'), record);
  delete process.env.XDG_STATE_HOME;
});

test('XBoard, GNOME Chess and eboard: a game from the start, the engine on either side', async () => {
  for (const name of ['xboard-xboard.txt', 'gnome-chess-xboard.txt', 'eboard-xboard.txt']) {
    const e = await startTarvik({ name });
    const game = await replayXboard(e, transcript(name));
    assert.ok(game.history().length >= 2, name);
  }
});

test('UCI set-ups: polyglot with Hash, PyChess, Scid, ChessX and GNOME Chess', async () => {
  const names = ['xboard-polyglot-uci.txt', 'pychess-hint-uci.txt', 'scid-uci.txt', 'chessx-uci.txt', 'gnome-chess-uci.txt'];
  for (const name of names) {
    const e = await startTarvik({ name });
    await replayUci(e, transcript(name));
  }
});
