// The WebAssembly engine's speed in Chromium against the native Release
// build, on the bench positions: the tool's bench (the same searches in both)
// and the engine itself over UCI (go depth 6 on each position, the page's
// Asyncify build in its worker against the native engine over pipes).
// Usage (after make release web): node bench/web-speed.mjs
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const SITE = join(ROOT, 'build/web');
const NATIVE = join(ROOT, 'build/release');
const DEPTH = 6;

function nativeTool() {
  const r = spawnSync(join(NATIVE, 'tarvik-tool'), ['bench'], { encoding: 'utf8' });
  return r.stdout.trim().split('\n').at(-1);
}

// The native engine over pipes, as the speed page drives the wasm one.
async function nativeEngine(fens) {
  const e = spawn(join(NATIVE, 'tarvik'), [], { cwd: '/tmp' });
  let buffer = '';
  let waiting = null;
  e.stdout.on('data', (d) => {
    buffer += d;
    if (waiting && waiting.test(buffer)) {
      const w = waiting;
      waiting = null;
      w.resolve();
    }
  });
  const until = (re) => new Promise((resolve) => {
    if (re.test(buffer)) resolve();
    else waiting = { test: (b) => re.test(b), resolve };
  });
  e.stdin.write('uci\n');
  await until(/uciok/);
  let nodes = 0;
  let ms = 0;
  for (const fen of fens) {
    buffer = '';
    e.stdin.write(`ucinewgame\nposition fen ${fen}\ngo depth ${DEPTH}\n`);
    await until(/bestmove/);
    const last = buffer.split('\n').filter((l) => /^info .*nodes/.test(l)).at(-1) ?? '';
    nodes += Number(last.match(/nodes (\d+)/)?.[1] ?? 0);
    ms += Number(last.match(/time (\d+)/)?.[1] ?? 0);
  }
  e.stdin.write('quit\n');
  return `engine: ${nodes} nodes ${ms} ms ${Math.round((nodes * 1000) / Math.max(ms, 1))} nps`;
}

const server = spawn(process.execPath, [join(ROOT, 'web/serve.mjs'), SITE], { env: { ...process.env, PORT: '0' } });
const base = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/http:\/\/localhost:\d+\//);
    if (m) resolve(m[0]);
  });
});
const browser = await chromium.launch({ executablePath: process.env.TARVIK_CHROMIUM ?? '/usr/bin/chromium' });
async function inBrowser(query) {
  const page = await browser.newPage();
  await page.goto(base + 'speed.html' + query);
  await page.waitForFunction(() => /^(bench|engine):/.test(document.getElementById('result').textContent), null,
    { timeout: 1_200_000 });
  const text = await page.textContent('#result');
  await page.close();
  return text;
}

const fens = readFileSync(join(SITE, 'bench-positions.txt'), 'utf8').split('\n').filter(Boolean);
const nps = (line) => Number(line.match(/(\d+) nps/)[1]);
const rows = [
  ['tool bench', nativeTool(), await inBrowser('')],
  [`engine, go depth ${DEPTH}`, await nativeEngine(fens), await inBrowser(`?engine&depth=${DEPTH}`)],
];
for (const [what, native, wasm] of rows) {
  console.log(`${what}\n  native:   ${native}\n  chromium: ${wasm}\n  ratio:    ${(nps(wasm) / nps(native)).toFixed(2)}`);
}
await browser.close();
server.kill();
