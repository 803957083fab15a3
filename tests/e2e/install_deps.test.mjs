// The set-up script as a user without root's rights runs it on a machine
// that lacks packages: it names them and stops with a failure, so that
// `make test` ends there and not later at a missing tool.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const SCRIPT = fileURLToPath(new URL('../../tools/install-deps.sh', import.meta.url));
const NOBODY = 65534;

// What each mode looks for, in its order: --build (make run) only what the
// engine's build needs.
const MODES = [
  [[], /^missing packages: cmake g\+\+ gzip (\S+ )*nodejs npm (\S+ )*\(install them with apt-get as root\)\n$/],
  [['--build'], /^missing packages: cmake g\+\+ gzip \(install them with apt-get as root\)\n$/],
];

test('install-deps.sh without root names what is missing and exits non-zero', () => {
  // A copy of the script in a tree of its own, and a PATH with only the
  // programs the script itself runs: every tool it looks for is missing.
  const root = tempDir();
  fs.mkdirSync(path.join(root, 'tools'));
  fs.copyFileSync(SCRIPT, path.join(root, 'tools/install-deps.sh'));
  const bin = path.join(root, 'bin');
  fs.mkdirSync(bin);
  for (const tool of ['bash', 'dirname', 'id']) {
    const found = spawnSync('bash', ['-c', `command -v ${tool}`], { encoding: 'utf8' }).stdout.trim();
    fs.symlinkSync(found, path.join(bin, tool));
  }
  fs.chmodSync(root, 0o755);
  const user = process.getuid() === 0 ? { uid: NOBODY, gid: NOBODY } : {};
  for (const [args, missing] of MODES) {
    const r = spawnSync(path.join(bin, 'bash'), [path.join(root, 'tools/install-deps.sh'), ...args], {
      ...user,
      env: { PATH: bin },
      encoding: 'utf8',
      timeout: 60000,
    });
    assert.notEqual(r.status, 0, `${args} ${r.stderr}`);
    assert.match(r.stderr, missing, `${args}`);
    assert.equal(fs.existsSync(path.join(root, 'node_modules')), false, 'npm is not run');
  }
});
