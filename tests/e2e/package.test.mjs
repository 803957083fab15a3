// The Debian package as `make deb` builds it: its control fields and file
// list, the engine unpacked into a scratch root (dpkg -x) starting and
// answering protover 2, the plugin file and manual pages, and lintian.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Engine, tempDir } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function sh(command, args, options = {}) {
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 26, ...options });
  if (r.error) throw r.error;
  return r;
}

const FILES = [
  './usr/',
  './usr/games/',
  './usr/games/tarvik',
  './usr/games/tarvik-tool',
  './usr/share/',
  './usr/share/doc/',
  './usr/share/doc/tarvik/',
  './usr/share/doc/tarvik/changelog.gz',
  './usr/share/doc/tarvik/copyright',
  './usr/share/games/',
  './usr/share/games/plugins/',
  './usr/share/games/plugins/logos/',
  './usr/share/games/plugins/logos/tarvik.png',
  './usr/share/games/plugins/xboard/',
  './usr/share/games/plugins/xboard/tarvik.eng',
  './usr/share/man/',
  './usr/share/man/man6/',
  './usr/share/man/man6/tarvik-tool.6.gz',
  './usr/share/man/man6/tarvik.6.gz',
];

const work = tempDir('tarvik-deb-');
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
let deb;

test('make deb builds tarvik_VERSION_ARCH.deb', () => {
  const r = sh('make', ['-C', SOURCE, 'deb', `DEB=${work}/build`, `DEB_OUT=${work}`, 'JOBS=2']);
  assert.equal(r.status, 0, r.stdout + r.stderr);
  const arch = sh('dpkg', ['--print-architecture']).stdout.trim();
  const debs = fs.readdirSync(work).filter((f) => f.endsWith('.deb'));
  assert.deepEqual(debs, [`tarvik_3.51_${arch}.deb`]);
  deb = path.join(work, debs[0]);

  const field = (name) => sh('dpkg-deb', ['-f', deb, name]).stdout.trim();
  assert.equal(field('Package'), 'tarvik');
  assert.equal(field('Version'), '3.51');
  assert.equal(field('Architecture'), arch);
  assert.equal(field('Section'), 'games');
  assert.match(field('Depends'), /\blibc6 \(>= [\d.]+\)/, 'shared-library dependencies are computed');
});

test('the package holds the binaries, manual pages, plugin, logo and copyright, owned by root', () => {
  const listing = sh('dpkg-deb', ['-c', deb]).stdout.trim().split('\n');
  const rows = listing.map((line) => line.split(/\s+/));
  assert.deepEqual(rows.map((r) => r[5]).sort(), [...FILES].sort());
  for (const r of rows) {
    assert.equal(r[1], 'root/root', r[5]);
    const executable = r[5].endsWith('/') || r[5].startsWith('./usr/games/');
    assert.equal(r[0], executable ? (r[5].endsWith('/') ? 'drwxr-xr-x' : '-rwxr-xr-x') : '-rw-r--r--', r[5]);
  }
});

test('unpacked into a scratch root, the engine starts, answers protover 2 and quits', async () => {
  const root = path.join(work, 'root');
  assert.equal(sh('dpkg', ['-x', deb, root]).status, 0);
  const tarvik = path.join(root, 'usr/games/tarvik');

  const version = sh(tarvik, ['--version']);
  assert.equal(version.status, 0);
  assert.equal(version.stdout, 'TARVIK version 3.51 XV\n');

  const e = new Engine(tarvik, { cwd: tempDir() });
  await e.expect('\n> ', 10000);
  e.send('protover 2');
  const features = await e.expect('feature done=1\n', 10000);
  assert.match(features.before, /feature myname="TARVIK v3\.51 XV, H\. Dorvalen"\n/);
  e.send('quit');
  await e.expect("TARVIK says 'goodbye'\n", 10000);
  assert.equal(await e.waitExit(), 0);

  const perft = sh(path.join(root, 'usr/games/tarvik-tool'), ['perft', '3']);
  assert.equal(perft.status, 0);
  assert.match(perft.stdout, /\n8902\n$/);

  // XBoard's plugin file: our template with the installed engine's full path
  // filled in, so that its first line, which XBoard must find word for word,
  // arrives unchanged.
  const eng = fs.readFileSync(path.join(root, 'usr/share/games/plugins/xboard/tarvik.eng'), 'utf8');
  const template = fs.readFileSync(path.join(SOURCE, 'dist/xboard/tarvik.eng.in'), 'utf8');
  assert.equal(eng, template.replace('@TARVIK_ENGINE_PATH@', '/usr/games/tarvik'));
  assert.deepEqual(eng.split('\n').slice(1), ['/usr/games/tarvik', 'chess', '']);
  const png = fs.readFileSync(path.join(root, 'usr/share/games/plugins/logos/tarvik.png'));
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a');
  assert.equal(png.readUInt32BE(16), 100, 'logo width');
  assert.equal(png.readUInt32BE(20), 50, 'logo height');

  // The manual pages render without a single warning.
  for (const page of ['tarvik.6.gz', 'tarvik-tool.6.gz']) {
    const text = sh('gzip', ['-dc', path.join(root, 'usr/share/man/man6', page)]).stdout;
    assert.match(text, /^\.TH TARVIK/);
    const r = sh('groff', ['-man', '-ww', '-z'], { input: text });
    assert.equal(r.status, 0, page);
    assert.equal(r.stderr, '', page);
  }
});

// Built for the baseline, the tool still counts bits with POPCNT where the
// processor has it: the piece terms come in a POPCNT build too, and the
// loader's choice between the two is an IRELATIVE relocation.
test('the packaged tool holds POPCNT code and the load-time choice of it', () => {
  if (sh('dpkg', ['--print-architecture']).stdout.trim() !== 'amd64') return;
  const tool = path.join(work, 'root/usr/games/tarvik-tool');
  const code = sh('objdump', ['-d', '--no-show-raw-insn', tool]);
  assert.equal(code.status, 0, code.stderr);
  assert.match(code.stdout, /\tpopcnt/);
  const relocations = sh('readelf', ['-r', '-W', tool]);
  assert.equal(relocations.status, 0, relocations.stderr);
  assert.match(relocations.stdout, /R_X86_64_IRELATIVE/);
});

test('lintian reports no error and no warning', () => {
  const r = sh('lintian', ['--no-tag-display-limit', deb]);
  const tags = (r.stdout + r.stderr).split('\n').filter((l) => /^[EW]: /.test(l));
  assert.deepEqual(tags, []);
  assert.equal(r.status, 0, r.stdout + r.stderr);
});
