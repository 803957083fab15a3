// Start-up as a GUI sees it: the text up to the prompt, a journal that cannot
// be created, and interrupts that change nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Engine, TARVIK, startTarvik, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const STARTUP_LINES = [
  '',
  'TARVIK version 3.51 XV, a chess engine for xboard and WinBoard',
  'xboard/WinBoard protocol support of 09-04-09',
  '',
  'Copyright (c) 2026 the TARVIK developers',
  'Licensed under the MIT License.',
  'This program comes with ABSOLUTELY NO WARRANTY.',
  'You may use, copy, change and share it under the terms of that licence,',
  'whose full text is in the file LICENSE of the source distribution.',
  '',
  'size of hash tables: 25165776 50331600',
  '',
  'TARVIK runs only in a winboard compatible chess gui.',
  "Type 'quit' or 'exit' to terminate program.",
  '',
  '> ',
];
const STARTUP = STARTUP_LINES.join('\n');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('start-up prints the banner, the size line and the prompt, line by line', async () => {
  const e = await startTarvik();
  const lines = e.text.split('\n');
  for (let i = 0; i < STARTUP_LINES.length; i++) {
    assert.equal(lines[i], STARTUP_LINES[i], `line ${i + 1}`);
  }
  assert.equal(lines.length, STARTUP_LINES.length, 'nothing follows the prompt');
  e.closeInput();
  assert.equal(await e.waitExit(), 0);
});

test('a journal that cannot be created ends the program right after the prompt', async () => {
  const dir = tempDir();
  fs.mkdirSync(path.join(dir, 'game.txt'));
  const e = new Engine(TARVIK, { cwd: dir });
  assert.equal(await e.waitExit(10000), 1);
  assert.equal(e.text, STARTUP + '??tarvik::919\n');
  assert.ok(fs.statSync(path.join(dir, 'game.txt')).isDirectory());
});

test('interrupts change nothing, at the prompt and during a search', async () => {
  const e = await startTarvik();
  for (let i = 0; i < 5; i++) {
    e.proc.kill('SIGINT');
    await sleep(20);
  }
  assert.equal(await e.sync(1), '');
  e.send('st 1');
  e.send('go');
  for (let i = 0; i < 5; i++) {
    await sleep(100);
    e.proc.kill('SIGINT');
  }
  await e.expect(/\nmove \S+\n/, 20000);
  assert.equal(await e.sync(2), '');
  assert.equal(e.exitCode, undefined);
  e.send('quit');
  assert.equal(await e.waitExit(), 0);
});
