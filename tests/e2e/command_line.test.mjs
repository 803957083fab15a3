// The engine's command-line options (--help, --version, bench) are answered
// without the engine's start-up, so they leave the working directory's
// journal alone; any other word starts the engine as usual.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { benchCount } from './lib/bench-signature.mjs';
import { Engine, TARVIK, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const OLD_GAME = '     e4\n     e5 tarvik 0.000\n';

function dirWithJournal() {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'game.txt'), OLD_GAME);
  return dir;
}

test('--version and --help print their text, exit 0 and leave game.txt as it was', () => {
  for (const [option, text] of [
    ['--version', /^TARVIK version 3\.51 XV\n$/],
    ['--help', /^usage: tarvik \[--help \| --version \| bench\]\n[^]*tarvik\(6\)\.\n$/],
  ]) {
    const dir = dirWithJournal();
    const r = spawnSync(TARVIK, [option], { cwd: dir, input: 'quit\n', encoding: 'utf8', timeout: 10000 });
    assert.equal(r.status, 0, option);
    assert.match(r.stdout, text, option);
    assert.doesNotMatch(r.stdout, /size of hash tables/, `${option} runs no start-up`);
    assert.equal(fs.readFileSync(path.join(dir, 'game.txt'), 'utf8'), OLD_GAME, option);
  }
  // Without a journal there, none is created.
  const bare = tempDir();
  spawnSync(TARVIK, ['--version'], { cwd: bare, encoding: 'utf8', timeout: 10000 });
  assert.equal(fs.existsSync(path.join(bare, 'game.txt')), false);
});

test('bench searches the bench positions and ends with its signature and speed, game.txt untouched', () => {
  const dir = dirWithJournal();
  const r = spawnSync(TARVIK, ['bench'], { cwd: dir, encoding: 'utf8', timeout: 120000 });
  assert.equal(r.status, 0);
  assert.match(r.stdout, new RegExp(`(?:^|\\n)${benchCount('bench')} nodes [1-9]\\d* nps\\n$`));
  assert.doesNotMatch(r.stdout, /size of hash tables/);
  assert.equal(fs.readFileSync(path.join(dir, 'game.txt'), 'utf8'), OLD_GAME);
});

test('any other argument starts the engine as without one', async () => {
  for (const args of [['xboard'], ['--helpful'], ['-v'], ['xboard', '--version']]) {
    const dir = dirWithJournal();
    const e = new Engine(TARVIK, { cwd: dir, args });
    await e.expect('\n> ', 10000);
    assert.match(e.text, /^\nTARVIK version 3\.51 XV/, args.join(' '));
    e.send('protover 2');
    await e.expect('feature done=1\n', 10000);
    assert.equal(fs.readFileSync(path.join(dir, 'game.txt'), 'utf8'), '', 'the journal is emptied');
    e.send('quit');
    assert.equal(await e.waitExit(), 0);
  }
});
