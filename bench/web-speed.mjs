// The WebAssembly engine's speed in Chromium against the native Release
// build, on the bench positions: the tool's bench (the same searches in both)
// and the engine itself over UCI (go depth 6 on each position), natively over
// pipes and in the page's worker, in both of its builds (Promise Integration
// and Asyncify). The native engine runs in a temporary folder of its own (it
// keeps its journal in its working folder), and every wait has a ceiling.
// Usage (after make release web): node bench/web-speed.mjs [ROUNDS]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const SITE = process.env.TARVIK_WEB ?? join(ROOT, 'build/web'); // another built page to measure
const NATIVE = join(ROOT, 'build/release');
const DEPTH = 6;
const ROUNDS = Number(process.argv[2] ?? 1);
const CEILING_MS = 20 * 60_000; // a generous limit on any one run, against a hang

function giveUp(what) {
  console.error(`bench/web-speed.mjs: ${what}; giving up`);
  process.exit(1);
}

function nativeTool() {
  const r = spawnSync(join(NATIVE, 'tarvik-tool'), ['bench'], { encoding: 'utf8', timeout: CEILING_MS });
  if (r.status !== 0) giveUp(`the native tool's bench ended with ${r.error ?? `status ${r.status}`}`);
  return r.stdout.trim().split('\n').at(-1);
}

// The native engine over pipes, as the speed page drives the wasm one.
async function nativeEngine(fens) {
  const folder = mkdtempSync(join(tmpdir(), 'tarvik-web-speed-'));
  const e = spawn(join(NATIVE, 'tarvik'), [], { cwd: folder });
  let buffer = '';
  let waiting = null;
  e.stdout.on('data', (d) => {
    buffer += d;
    if (waiting && waiting.test(buffer)) waiting.resolve();
  });
  e.on('exit', (code) => waiting?.reject(new Error(`the native engine ended with status ${code}`)));
  const until = (re, what) => new Promise((resolve, reject) => {
    if (re.test(buffer)) return resolve();
    const timer = setTimeout(() => reject(new Error(`no ${what} from the native engine in ${CEILING_MS / 1000} s`)), CEILING_MS);
    waiting = {
      test: (b) => re.test(b),
      resolve: () => { clearTimeout(timer); waiting = null; resolve(); },
      reject: (err) => { clearTimeout(timer); waiting = null; reject(err); },
    };
  });
  try {
    e.stdin.write('uci\n');
    await until(/uciok/, 'uciok');
    let nodes = 0;
    let ms = 0;
    for (const fen of fens) {
      buffer = '';
      e.stdin.write(`ucinewgame\nposition fen ${fen}\ngo depth ${DEPTH}\n`);
      await until(/bestmove/, 'bestmove');
      const last = buffer.split('\n').filter((l) => /^info .*nodes/.test(l)).at(-1) ?? '';
      nodes += Number(last.match(/nodes (\d+)/)?.[1] ?? 0);
      ms += Number(last.match(/time (\d+)/)?.[1] ?? 0);
    }
    return `engine: ${nodes} nodes ${ms} ms ${Math.round((nodes * 1000) / Math.max(ms, 1))} nps`;
  } catch (err) {
    giveUp(err.message);
  } finally {
    e.stdin.end('quit\n');
    e.kill();
    rmSync(folder, { recursive: true, force: true });
  }
}

const server = spawn(process.execPath, [join(ROOT, 'web/serve.mjs'), SITE], { env: { ...process.env, PORT: '0' } });
const base = await new Promise((resolve) => {
  let out = '';
  const timer = setTimeout(() => giveUp('the page server did not start'), 30_000);
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/http:\/\/localhost:\d+\//);
    if (m) {
      clearTimeout(timer);
      resolve(m[0]);
    }
  });
});
const browser = await chromium.launch({ executablePath: process.env.TARVIK_CHROMIUM ?? '/usr/bin/chromium' });
async function inBrowser(query) {
  const page = await browser.newPage();
  await page.goto(base + 'speed.html' + query);
  try {
    await page.waitForFunction(() => /^(bench|engine)/.test(document.getElementById('result').textContent), null,
      { timeout: CEILING_MS });
  } catch {
    giveUp(`speed.html${query} gave no result in ${CEILING_MS / 1000} s`);
  }
  const text = await page.textContent('#result');
  await page.close();
  return text;
}

const fens = readFileSync(join(SITE, 'bench-positions.txt'), 'utf8').split('\n').filter(Boolean);
const nps = (line) => Number(line.match(/(\d+) nps/)[1]);
for (let round = 1; round <= ROUNDS; round++) {
  const rows = [
    ['tool bench', nativeTool(), await inBrowser('')],
    [`engine, go depth ${DEPTH}, Promise Integration`, await nativeEngine(fens), await inBrowser(`?engine&depth=${DEPTH}&build=jspi`)],
    [`engine, go depth ${DEPTH}, Asyncify`, await nativeEngine(fens), await inBrowser(`?engine&depth=${DEPTH}&build=asyncify`)],
  ];
  if (ROUNDS > 1) console.log(`round ${round}`);
  for (const [what, native, wasm] of rows) {
    console.log(`${what}\n  native:   ${native}\n  chromium: ${wasm}\n  ratio:    ${(nps(wasm) / nps(native)).toFixed(2)}`);
  }
}
await browser.close();
server.kill();
