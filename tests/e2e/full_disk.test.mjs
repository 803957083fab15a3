// A journal on a file system that fills up: an append that gets only part
// of its line onto the disk takes that part back before the fatal line, so
// the journal ends as it did. Needs a small tmpfs of its own, so root.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import { SKIP } from './lib/harness.mjs';

const PAGE = 4096; // tmpfs hands out whole pages

function mountTmpfs() {
  const dir = tempDir();
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=16k,mode=0755', 'tmpfs', dir], { stdio: 'ignore' });
    return dir;
  } catch {
    return null;
  }
}

const probe = process.getuid() === 0 ? mountTmpfs() : null;
if (!probe) {
  console.log('cannot mount a tmpfs here (needs root): skipped');
  process.exit(SKIP);
}
execFileSync('umount', [probe]);

// Takes every free page of the file system in `dir`.
function fill(dir) {
  const fd = fs.openSync(path.join(dir, 'filler'), 'w');
  const chunk = Buffer.alloc(PAGE);
  try {
    for (;;) fs.writeSync(fd, chunk);
  } catch (err) {
    if (err.code !== 'ENOSPC') throw err;
  } finally {
    fs.closeSync(fd);
  }
}

test('a typed move that the full disk takes only in part leaves the journal as it was', async () => {
  // Journals of empty lines (the game is still at its start) that leave room
  // for a few bytes on their last page; the move's line needs 8, and a
  // newline first after a last line without one.
  for (const [name, before] of [
    ['3 of 8 bytes fit', '\n'.repeat(PAGE - 3)],
    ['only the newline before the line fits', '\n'.repeat(PAGE - 4) + '   '],
    ['nothing fits', '\n'.repeat(PAGE)],
  ]) {
    const dir = mountTmpfs();
    assert.ok(dir, 'the tmpfs mounts');
    try {
      const e = await startTarvik({ cwd: dir, name });
      e.send('force');
      await e.sync(0);
      await e.waitForRead();
      const file = path.join(dir, 'game.txt');
      fs.writeFileSync(file, before); // the same file: the engine's lock stays on it
      fill(dir);
      e.send('e4');
      const m = await e.expect('??tarvik::876\n', 10000);
      // The system's reason comes on the line before.
      assert.equal(m.before, `Error (game.txt cannot be written): No space left on device\n`, name);
      assert.equal(await e.waitExit(), 1, name);
      assert.equal(fs.readFileSync(file, 'utf8'), before, name);
    } finally {
      execFileSync('umount', ['-l', dir]);
    }
  }
});
