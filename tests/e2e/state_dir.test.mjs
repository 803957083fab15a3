// A working directory the engine may not write to (a GUI may start it in the
// folder of its binary), or whose game.txt another engine holds: the journal
// goes to the user's state directory, one per running engine, and where that fails too a plain line names both places
// before the fatal line. The engine runs as a user without root's rights: as
// nobody when the tests run as root.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';
import { Chess } from 'chess.js';
import { TARVIK, startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

const NOBODY = 65534;
const asRoot = process.getuid() === 0;
const user = asRoot ? { uid: NOBODY, gid: NOBODY } : {};

if (asRoot && spawnSync(TARVIK, ['--version'], user).status !== 0) {
  console.log('the engine cannot be run as nobody from where it was built: skipped');
  process.exit(SKIP);
}

const MOVE = /\n\n\nmove (\S+)\n/;
const SIZE_LINE = 'size of hash tables: 25165776 50331600\n';

// A folder the engine's user may write to, or only read.
function writable() {
  const dir = fs.realpathSync(tempDir());
  if (asRoot) fs.chownSync(dir, NOBODY, NOBODY);
  return dir;
}
function readOnly() {
  const dir = fs.realpathSync(tempDir());
  fs.chmodSync(dir, 0o555);
  return dir;
}

// The engine in a read-only working directory, with `env` for HOME and XDG_STATE_HOME.
function startIn(cwd, env, name = 'tarvik') {
  const base = { ...process.env };
  delete base.XDG_STATE_HOME;
  return startTarvik({ cwd, name, spawnOptions: { ...user, env: { ...base, ...env } } });
}

const placed = (cwd, file) => `\ngame.txt cannot be written in ${cwd}, the journal is ${file}\n${SIZE_LINE}`;
const read = (file) => fs.readFileSync(file, 'utf8');

test('the journal goes to $XDG_STATE_HOME/tarvik, one file and one lock per running engine', async () => {
  const cwd = readOnly();
  const state = writable();
  const env = { XDG_STATE_HOME: state, HOME: '/nonexistent' };
  const [first, second] = [1, 2].map((n) => path.join(state, 'tarvik', `game-${n}.txt`));

  const e1 = await startIn(cwd, env, 'first');
  assert.ok(e1.text.includes(placed(cwd, first)), e1.text);
  const chess = new Chess();
  e1.send('st 0');
  e1.send('e4');
  chess.move('e4');
  const [, reply] = await e1.expect(MOVE, 20000);
  assert.ok(chess.moves().includes(reply), reply);
  await e1.sync(1);
  assert.match(read(first), new RegExp(`^     e4\\n *${reply.replace('+', '\\+')} tarvik -?\\d+\\.\\d{3}\\n$`));

  // A second engine at the same time takes the next journal.
  const e2 = await startIn(cwd, env, 'second');
  assert.ok(e2.text.includes(placed(cwd, second)), e2.text);
  e2.send('force');
  e2.send('d4');
  await e2.sync(1);
  assert.equal(read(second), '     d4\n');
  assert.match(read(first), /^     e4\n/, 'the first journal is left alone');

  // Once the first has ended, its journal is free again and is emptied for the next game.
  e1.send('quit');
  assert.equal(await e1.waitExit(), 0);
  const e3 = await startIn(cwd, env, 'third');
  assert.ok(e3.text.includes(placed(cwd, first)), e3.text);
  await e3.sync(1);
  assert.equal(read(first), '');
  assert.equal(read(second), '     d4\n');
  assert.equal(fs.existsSync(path.join(cwd, 'game.txt')), false);
});

test('without an absolute XDG_STATE_HOME the journal is in ~/.local/state/tarvik, made private', async () => {
  for (const xdg of [undefined, '', 'relative/state']) {
    const cwd = readOnly();
    const home = writable();
    const env = xdg === undefined ? { HOME: home } : { HOME: home, XDG_STATE_HOME: xdg };
    const e = await startIn(cwd, env);
    const dir = path.join(home, '.local/state/tarvik');
    assert.ok(e.text.includes(placed(cwd, path.join(dir, 'game-1.txt'))), `${xdg}: ${e.text}`);
    assert.equal(fs.statSync(dir).mode & 0o777, 0o700, `${xdg}`);
    e.send('force');
    e.send('Nf3');
    await e.sync(1);
    assert.equal(read(path.join(dir, 'game-1.txt')), '    Nf3\n', `${xdg}`);
  }
});

test('where the state directory cannot be made either, a line names both before line 919', async () => {
  const cwd = readOnly();
  const home = readOnly();
  const e = await startIn(cwd, { HOME: home });
  assert.equal(await e.waitExit(10000), 1);
  const dir = path.join(home, '.local/state/tarvik');
  assert.ok(e.text.endsWith(`\n> game.txt cannot be written in ${cwd}, nor a journal in ${dir}\n??tarvik::919\n`), e.text);
  assert.doesNotMatch(e.text, /the journal is/);
});

// The engine in a working directory it may write, where another engine may
// hold game.txt.
function startShared(cwd, env, name) {
  const base = { ...process.env };
  delete base.XDG_STATE_HOME;
  return startTarvik({ cwd, name, spawnOptions: { ...user, env: { ...base, ...env } } });
}

test('an engine that finds game.txt held by another keeps its journal in the state directory', async () => {
  const cwd = writable();
  const state = writable();
  const env = { XDG_STATE_HOME: state, HOME: '/nonexistent' };
  const first = await startShared(cwd, env, 'first');
  assert.doesNotMatch(first.text, /journal is/);
  first.send('force');
  first.send('e4');
  await first.sync(1);

  const second = await startShared(cwd, env, 'second');
  const file = path.join(state, 'tarvik', 'game-1.txt');
  assert.ok(second.text.includes(`\nanother engine uses game.txt in ${cwd}, the journal is ${file}\n${SIZE_LINE}`), second.text);
  second.send('force');
  second.send('d4');
  await second.sync(1);
  assert.equal(read(file), '     d4\n');
  assert.equal(read(path.join(cwd, 'game.txt')), '     e4\n', "the first engine's game is not touched");

  // Without a state directory there is nowhere to go: the first game is still not touched.
  const third = await startShared(cwd, { HOME: readOnly() }, 'third');
  assert.equal(await third.waitExit(10000), 1);
  assert.match(third.text, /\n> another engine uses game\.txt in [^\n]+, nor a journal in [^\n]+\n\?\?tarvik::917\n$/);
  assert.equal(read(path.join(cwd, 'game.txt')), '     e4\n');
});

test('a game.txt that is a symbolic link is not followed: the journal goes to the state directory', async () => {
  for (const [name, target, content] of [
    ['a file', 'precious.txt', 'not a game\n'],
    ['nothing', 'missing.txt', undefined],
    ['/dev/null', '/dev/null', undefined],
  ]) {
    const cwd = writable();
    const state = writable();
    const aim = path.resolve(cwd, target);
    if (content !== undefined) fs.writeFileSync(aim, content);
    fs.symlinkSync(target, path.join(cwd, 'game.txt'));
    const e = await startShared(cwd, { XDG_STATE_HOME: state, HOME: '/nonexistent' }, name);
    const file = path.join(state, 'tarvik', 'game-1.txt');
    assert.ok(e.text.includes(`\ngame.txt in ${cwd} is a symbolic link, the journal is ${file}\n${SIZE_LINE}`), e.text);
    e.send('force');
    e.send('e4');
    await e.sync(1);
    assert.equal(read(file), '     e4\n', name);
    if (content !== undefined) assert.equal(read(aim), content, `${name}: the link's file is not touched`);
    else if (aim !== '/dev/null') assert.ok(!fs.existsSync(aim), `${name}: the link's file is not made`);
    assert.ok(fs.lstatSync(path.join(cwd, 'game.txt')).isSymbolicLink(), name);
  }

  // Nor anywhere else: both places are named before line 919.
  const cwd = writable();
  fs.symlinkSync('/dev/null', path.join(cwd, 'game.txt'));
  const home = readOnly();
  const e = await startShared(cwd, { HOME: home }, 'nowhere');
  assert.equal(await e.waitExit(10000), 1);
  const dir = path.join(home, '.local/state/tarvik');
  assert.ok(e.text.endsWith(`\n> game.txt in ${cwd} is a symbolic link, nor a journal in ${dir}\n??tarvik::919\n`), e.text);
});

test('thousands of engines find a journal each; past the last slot the line says all are taken', async () => {
  const SLOTS = 4096;
  const cwd = readOnly();
  const state = writable();
  const dir = path.join(state, 'tarvik');
  fs.mkdirSync(dir, { mode: 0o700 });
  if (asRoot) fs.chownSync(dir, NOBODY, NOBODY);
  // Another process holds every slot but the last, as running engines would.
  const holder = spawn(
    'perl',
    ['-e', `use Fcntl ':flock'; $| = 1; for my $n (1 .. ${SLOTS - 1}) { open(my $f, '>>', "${dir}/game-$n.txt") or die;
      flock($f, LOCK_EX | LOCK_NB) or die; push @h, $f } print "held\n"; <STDIN>;`],
    { ...user, stdio: ['pipe', 'pipe', 'inherit'] },
  );
  try {
    await once(holder.stdout, 'data');
    const env = { XDG_STATE_HOME: state, HOME: '/nonexistent' };
    const last = await startIn(cwd, env, 'last');
    assert.ok(last.text.includes(placed(cwd, path.join(dir, `game-${SLOTS}.txt`))), last.text);
    const over = await startIn(cwd, env, 'one too many');
    assert.equal(await over.waitExit(10000), 1);
    const taken = `\n> game.txt cannot be written in ${cwd}, and all the journal slots in ${dir} are taken\n??tarvik::919\n`;
    assert.ok(over.text.endsWith(taken), over.text);
  } finally {
    holder.kill();
  }
});
