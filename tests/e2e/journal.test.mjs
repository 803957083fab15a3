// The journal game.txt as a GUI and a user's file system treat it: take-backs
// that shorten it in place, and files in its place that are not the journal.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Chess } from 'chess.js';
import { journal, startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const MOVE = /\n\n\nmove (\S+)\n/;
const lines = (...sans) => sans.map((san) => san.padStart(7) + '\n').join('');
const inode = (e) => fs.statSync(path.join(e.cwd, 'game.txt')).ino;

test('undo takes back the last journal line, remove the last two, fewer when there are fewer', async () => {
  const e = await startTarvik();
  await e.waitForRead(); // the prompt comes before start-up empties the journal
  const ino = inode(e);
  e.send('force');
  for (const m of ['e4', 'e5', 'Nf3', 'Nc6']) e.send(m);
  for (const [command, after] of [
    ['undo', lines('e4', 'e5', 'Nf3')],
    ['remove', lines('e4')],
    ['Nf3', lines('e4')], // the game is the shortened one: Nf3 is no move of Black's
    ['e5', lines('e4', 'e5')],
    ['remove', ''],
    ['remove', ''],
    ['undo', ''],
    ['d4', lines('d4')],
    ['remove', ''], // one line left: remove takes that one
  ]) {
    e.send(command);
    assert.equal(await e.sync(1), '', command);
    assert.equal(journal(e), after, command);
  }
  assert.equal(inode(e), ino, 'shortened in place, the locked file stays the journal');
});

test('undo removes the last move line with what follows it, as the replay reads the journal', async () => {
  const e = await startTarvik();
  e.send('force');
  await e.sync(0);
  await e.waitForRead();
  fs.writeFileSync(path.join(e.cwd, 'game.txt'), '     e4\n\n     e5 tarvik 12.000\n   \n\n');
  e.send('undo');
  assert.equal(await e.sync(1), '');
  assert.equal(journal(e), '     e4\n\n');
  e.send('undo');
  assert.equal(await e.sync(2), '');
  assert.equal(journal(e), '');
});

test('after a take-back the next go plays on in the shortened game', async () => {
  // A GUI's take-back in a game: the engine (Black) has replied to e4; remove
  // takes back both moves, the engine keeps Black and waits for White's move.
  const e = await startTarvik();
  e.send('st 0');
  e.send('e4');
  await e.expect(MOVE, 20000);
  await e.sync(0);
  e.send('remove');
  assert.equal(await e.sync(1), '');
  assert.equal(journal(e), '');
  e.send('d4');
  const chess = new Chess();
  chess.move('d4');
  const [, reply] = await e.expect(MOVE, 20000);
  assert.ok(chess.moves().includes(reply), `${reply} answers d4`);
  await e.sync(2);
  assert.match(journal(e), new RegExp(`^     d4\\n *${reply.replace('+', '\\+')} tarvik -?\\d+\\.\\d{3}\\n$`));

  // undo in force mode, then go: the engine moves for the side to move.
  e.send('force');
  e.send('undo');
  e.send('go');
  const [, again] = await e.expect(MOVE, 20000);
  assert.ok(chess.moves().includes(again), `${again} answers d4 again`);
  await e.sync(3);
  assert.equal(journal(e).split('\n').length, 3);
});

// The engine's reply to 1. e4 cut short on disk, by hand or by a crash: at
// its newline, or within the line.
const CUTS = [
  ['without its newline', (text) => text.slice(0, -1)],
  ['cut within the line', (text) => text.slice(0, text.indexOf(' tarvik') + 4)],
];

test('a move after a last line without its newline gets a line of its own, and the game goes on', async () => {
  for (const [name, cut] of CUTS) {
    const e = await startTarvik();
    const file = path.join(e.cwd, 'game.txt');
    const chess = new Chess();
    e.send('st 0');
    e.send('e4');
    chess.move('e4');
    const [, reply] = await e.expect(MOVE, 20000);
    chess.move(reply);
    await e.sync(0);
    await e.waitForRead();
    const kept = cut(journal(e));
    fs.truncateSync(file, Buffer.byteLength(kept));
    e.send('d4');
    chess.move('d4');
    const [, next] = await e.expect(MOVE, 20000);
    assert.ok(chess.moves().includes(next), `${name}: ${next} answers d4`);
    await e.sync(1);
    const rest = journal(e).slice(kept.length);
    assert.match(rest, new RegExp(`^\\n     d4\\n *${next.replace('+', '\\+')} tarvik -?\\d+\\.\\d{3}\\n$`), name);
  }
});

test('UCI: a record changed on disk is written anew, never appended to', async () => {
  // After 1. e4 e5 and the engine's answer for White, the file is changed;
  // the next position goes on from the same game.
  for (const [name, change] of [
    ['a foreign line after it', (text) => text + 'zzz\n'],
    ['a foreign line between', (text) => text.replace('\n', '\n    zzz\n')],
    ['a line changed, the same length', (text) => text.replace('e5', 'e6')],
    ['its last newline cut', (text) => text.slice(0, -1)],
    ['emptied', () => ''],
    ['as written', (text) => text],
  ]) {
    const e = await startTarvik();
    const file = path.join(e.cwd, 'game.txt');
    e.send('uci');
    e.send('position startpos moves e2e4 e7e5');
    e.send('go depth 1');
    const [, answer] = await e.expect(/\nbestmove (\S+)\n/);
    const chess = new Chess();
    for (const m of ['e4', 'e5', answer]) chess.move(m);
    const san = chess.history().at(-1);
    fs.writeFileSync(file, change(journal(e)));
    e.send(`position startpos moves e2e4 e7e5 ${answer} b8c6`);
    e.send('isready');
    await e.expect('readyok\n');
    const [first, second, third, fourth, ...rest] = journal(e).split('\n');
    assert.deepEqual([first, second, fourth, rest], ['     e4', '     e5', '    Nc6', ['']], name);
    assert.match(third, new RegExp(`^ *${san.replace('+', '\\+')} tarvik -?\\d+\\.000$`), `${name}: the answer stays the engine's`);
  }
});

test('a journal that cannot be opened at start-up ends it with line 919, never blocking', async () => {
  const folder = (file) => fs.mkdirSync(file);
  const fifo = (file) => execFileSync('mkfifo', [file]);
  // (A symbolic link is not followed: the state directory's tests.)
  for (const [name, make] of [
    ['a folder', folder],
    ['a FIFO', fifo],
  ]) {
    const dir = tempDir();
    make(path.join(dir, 'game.txt'));
    const e = await startTarvik({ cwd: dir, name });
    await e.expect('??tarvik::919\n');
    assert.equal(await e.waitExit(), 1, name);
  }
});

test("a journal that fails or is replaced during a game ends the program with that site's line", async () => {
  const replace = (make) => (file) => {
    fs.unlinkSync(file);
    make(file);
  };
  const asDirectory = replace((file) => fs.mkdirSync(file));
  const asLink = (target) => replace((file) => fs.symlinkSync(target, file));
  const asFifo = replace((file) => execFileSync('mkfifo', [file]));
  // Another regular file: not the one the lock is held on.
  const asCopy = replace((file) => fs.writeFileSync(file, '     e4\n'));
  const reading = 'ping 1'; // the next pass reads the journal back
  const searching = 'go, then the change'; // while the engine thinks, after its replay
  for (const [change, command, line] of [
    [asDirectory, 'e4', 873], // a typed move cannot be appended
    [asLink('/dev/full'), 'e4', 873],
    [asFifo, 'e4', 873],
    [asDirectory, 'new', 681],
    [asCopy, 'new', 681],
    [asDirectory, 'setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1', 788],
    [asDirectory, 'setboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1', 794],
    [asDirectory, searching, 621], // the engine's own move
    [asLink('/dev/null'), searching, 621],
    [asDirectory, 'go', 522], // the pass before the engine's move cannot read it
    [fs.unlinkSync, reading, 522],
    [asLink('/dev/null'), reading, 522],
    [asLink('/dev/zero'), reading, 522],
    [asFifo, reading, 522],
    [asCopy, reading, 522],
    [asFifo, 'undo', 881],
    [asLink('/dev/zero'), 'remove', 891],
  ]) {
    const e = await startTarvik();
    const file = path.join(e.cwd, 'game.txt');
    if (command === searching) {
      e.send('st 1');
      e.send('go');
      await e.expect(/\n1 -?\d+ \d+ \d+ /, 10000);
      change(file);
    } else {
      e.send('st 0');
      await e.sync(0);
      await e.waitForRead();
      change(file);
      e.send(command);
    }
    const m = await e.expect(`??tarvik::${line}\n`, 10000);
    // No pass runs after the failure: at most the one move whose line failed.
    const moves = m.before.match(/\nmove /g)?.length ?? 0;
    assert.equal(moves, command === searching ? 1 : 0, `${command}: ${m.before}`);
    assert.equal(await e.waitExit(), 1, command);
  }
});
