// The page in a real browser (Debian's chromium under playwright-core): moves
// by click and by drag, the rules, the clocks, analysis, storage, set-up, and
// whole games against the engine in its worker. TARVIK_WEB names the built
// page and TARVIK_WASM the WebAssembly build (make web), TARVIK_CHROMIUM the
// browser when it is not on PATH.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { chromium } from 'playwright-core';
import { run, test as register } from '../e2e/lib/harness.mjs';

// TARVIK_WEB_TEST=WORDS runs only the cases whose names hold WORDS.
const test = (name, fn) => (name.includes(process.env.TARVIK_WEB_TEST ?? '') ? register(name, fn) : undefined);

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = process.env.TARVIK_WEB ?? join(ROOT, 'build/web');
const WASM = process.env.TARVIK_WASM ?? join(ROOT, 'build/wasm'); // the tool built for Node
const SHOT = process.env.TARVIK_SCREENSHOT ?? join(ROOT, 'build/web-test/page.png');
const REPLY_MS = 120_000; // a ceiling against a hang, not a measure of speed
const RESULT = /wins|Draw/;

function findChromium() {
  if (process.env.TARVIK_CHROMIUM) return process.env.TARVIK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium or set TARVIK_CHROMIUM');
}

// The project's own server on a free port; resolves to its address.
function startServer() {
  const server = spawn(process.execPath, [join(ROOT, 'web/serve.mjs'), SITE], {
    env: { ...process.env, PORT: '0' }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/localhost:\d+\//);
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error(`the server ended with status ${code}`)));
  });
}

let browser;
let base;

// A fresh browser context (empty storage) with the page loaded and the
// engine's handshake done.
async function openPage({ viewport } = {}) {
  const context = await browser.newContext({ viewport: viewport ?? { width: 1200, height: 900 } });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(base);
  await waitStatus(page, /^Your move/);
  return page;
}

async function waitStatus(page, pattern, timeout = REPLY_MS) {
  try {
    await page.waitForFunction(
      ([source, flags]) => new RegExp(source, flags).test(document.getElementById('status').textContent),
      [pattern.source, pattern.flags], { timeout },
    );
  } catch (e) {
    throw new Error(`status "${await status(page)}" never matched ${pattern}\n${e.message}`);
  }
}

const status = (page) => page.textContent('#status');
const moves = (page) => page.locator('#moves > *').allTextContents();
const fen = (page) => page.inputValue('#fen');

async function waitPlies(page, n) {
  await page.waitForFunction((k) => document.querySelectorAll('#moves > *').length >= k, n, { timeout: REPLY_MS });
}

// New game as `side` ('White' or 'Black') at the control `label`.
async function newGame(page, side, label) {
  await page.selectOption('#control', { label });
  await page.getByRole('button', { name: `Play ${side}`, exact: true }).click();
}

// A new game as White at 1 s a move, with the player's first move (by clicks)
// and the engine's reply made; returns the page, back on the player's move.
async function gameAfterFirstMove(from, to) {
  const page = await openPage();
  await newGame(page, 'White', '1 s per move');
  await clickMove(page, from, to);
  await waitPlies(page, 2);
  await waitStatus(page, /^Your move/);
  return page;
}

// Sets `text` up; unless it is to be refused, waits until the page shows it.
async function setUp(page, text, { refused = false } = {}) {
  await page.fill('#fen-input', text);
  await page.getByRole('button', { name: 'Set up', exact: true }).click();
  if (!refused) await page.waitForFunction((f) => document.getElementById('fen').value === f, text, { timeout: REPLY_MS });
}

function center(box) {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function squareCenter(page, square) {
  return center(await page.locator(`[data-square="${square}"]`).boundingBox());
}

// Waits until the board has drawn the position the page holds (#fen): the
// board takes input only once its drawing is done.
async function boardDrawn(page) {
  await page.waitForFunction(() => {
    const placement = document.getElementById('fen').value.split(' ')[0];
    const drawn = {};
    for (const g of document.querySelectorAll('[data-piece-square]')) {
      if (g.getAttribute('visibility') !== 'hidden') drawn[g.getAttribute('data-piece-square')] = g.getAttribute('data-piece');
    }
    const wanted = {};
    placement.split('/').forEach((row, r) => {
      let file = 0;
      for (const c of row) {
        if (/\d/.test(c)) file += Number(c);
        else wanted['abcdefgh'[file++] + (8 - r)] = (c === c.toUpperCase() ? 'w' : 'b') + c.toLowerCase();
      }
    });
    return JSON.stringify(Object.entries(drawn).sort()) === JSON.stringify(Object.entries(wanted).sort());
  }, null, { timeout: REPLY_MS });
}

async function clickMove(page, from, to) {
  await boardDrawn(page);
  await page.locator(`[data-square="${from}"]`).click();
  await page.locator(`[data-square="${to}"]`).click();
}

async function dragMove(page, from, to) {
  await boardDrawn(page);
  const a = await squareCenter(page, from);
  const b = await squareCenter(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

// Replays the move list from `start` with chess.js: every move must be legal.
function replay(list, start) {
  const chess = new Chess(start);
  for (const san of list) assert.ok(chess.move(san), `illegal move ${san} in ${list.join(' ')}`);
  return chess;
}

const pieceOn = (page, square) =>
  page.evaluate((s) => document.querySelector(`[data-piece-square="${s}"]`)?.getAttribute('data-piece') ?? null, square);

// The board draws a new position on its next animation frames: waits for
// `piece` ('wp', or null for none) on `square`, then compares.
async function expectPiece(page, square, piece) {
  await page.waitForFunction(
    ([s, p]) => (document.querySelector(`[data-piece-square="${s}"]`)?.getAttribute('data-piece') ?? null) === p,
    [square, piece], { timeout: 10_000 },
  ).catch(() => {});
  assert.equal(await pieceOn(page, square), piece, `the piece on ${square}`);
}

test('a move by clicks and a move by drag each get a legal reply, shown on the board', async () => {
  const page = await openPage();
  await newGame(page, 'White', '1 s per move');
  assert.equal(await page.locator('[data-square]').count(), 64);
  await clickMove(page, 'e2', 'e4');
  await waitPlies(page, 2);
  await waitStatus(page, /^Your move/);
  await dragMove(page, 'g1', 'f3');
  await waitPlies(page, 4);
  await waitStatus(page, /^Your move/);
  const list = await moves(page);
  assert.equal(list[0], 'e4');
  assert.equal(list[2], 'Nf3');
  const chess = replay(list);
  assert.equal(await fen(page), chess.fen());
  await expectPiece(page, 'f3', 'wn');
  // The engine's last move is marked on its two squares.
  const last = chess.history({ verbose: true }).at(-1);
  const marked = await page.evaluate(() => [...document.querySelectorAll('rect.last-move')].map((r) => r.dataset.square).sort());
  assert.deepEqual(marked, [last.from, last.to].sort());
  assert.deepEqual(page.errors, []);
});

test('illegal drags are refused and leave the position as it was', async () => {
  const page = await openPage();
  const before = await fen(page);
  for (const [from, to] of [['e2', 'e5'], ['g1', 'g3'], ['e7', 'e5'], ['e1', 'e2']]) {
    await dragMove(page, from, to);
    assert.deepEqual(await moves(page), [], `${from}-${to}`);
    assert.equal(await fen(page), before);
  }
  assert.match(await status(page), /e2-e5 is not a legal move|not a legal move/);
  await expectPiece(page, 'e2', 'wp');
  await expectPiece(page, 'e7', 'bp');
});

test('a promotion asks for the piece and plays the one chosen', async () => {
  const page = await openPage();
  await page.selectOption('#control', { label: '1 s per move' });
  await setUp(page, '8/P6k/8/8/8/8/6KP/8 w - - 0 1');
  await waitStatus(page, /^Your move/);
  await clickMove(page, 'a7', 'a8');
  await page.getByRole('button', { name: 'Knight', exact: true }).click();
  await waitPlies(page, 2);
  const list = await moves(page);
  assert.equal(list[0], 'a8=N');
  replay(list, '8/P6k/8/8/8/8/6KP/8 w - - 0 1');
  await expectPiece(page, 'a8', 'wn');
});

test('take back returns to the player\'s move, also while the engine thinks', async () => {
  const page = await gameAfterFirstMove('d2', 'd4');
  await page.getByRole('button', { name: 'Take back', exact: true }).click();
  await waitStatus(page, /^Your move/);
  assert.deepEqual(await moves(page), []);
  await expectPiece(page, 'd2', 'wp');

  // Taken back during the engine's search: its answer must not be played.
  await newGame(page, 'White', '5 s per move');
  await clickMove(page, 'e2', 'e4');
  await waitStatus(page, /^TARVIK is thinking/);
  await page.getByRole('button', { name: 'Take back', exact: true }).click();
  await waitStatus(page, /^Your move/);
  await page.evaluate(() => window.tarvikPage.engineIdle());
  assert.equal(await page.evaluate(() => window.tarvikPage.searching), false);
  assert.deepEqual(await moves(page), []);
  assert.equal(await fen(page), new Chess().fen());
});

test('the end of a game names its result and reason', async () => {
  const cases = [
    ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', 'a1', 'a8', /^White wins by checkmate \(1-0\)/],
    ['7k/8/8/5Q2/8/8/8/K7 w - - 0 1', 'f5', 'f7', /^Draw by stalemate/],
    ['k7/8/8/8/8/8/1r6/K7 w - - 0 1', 'a1', 'b2', /^Draw by insufficient material/],
    ['k7/8/8/8/8/8/8/KR6 w - - 99 60', 'b1', 'b2', /^Draw by the fifty-move rule/],
  ];
  const page = await openPage();
  for (const [start, from, to, expected] of cases) {
    await setUp(page, start);
    await waitStatus(page, /^Your move/);
    await clickMove(page, from, to);
    await waitStatus(page, expected);
    assert.equal((await moves(page)).length, 1, start);
  }
  // A checked king is marked on its square.
  const check = await page.evaluate(() => [...document.querySelectorAll('rect.in-check')].map((r) => r.dataset.square));
  assert.deepEqual(check, []);
  await setUp(page, '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1');
  await waitStatus(page, /^Your move/);
  await clickMove(page, 'a1', 'a8');
  await waitStatus(page, /checkmate/);
  const mated = await page.evaluate(() => [...document.querySelectorAll('rect.in-check')].map((r) => r.dataset.square));
  assert.deepEqual(mated, ['g8']);
});

test('set-up refuses a bad FEN with a clear message, the engine\'s own refusal included', async () => {
  const page = await gameAfterFirstMove('e2', 'e4');
  const before = { moves: await moves(page), fen: await fen(page) };
  const cases = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', /^FEN refused: /],
    ['not a fen', /^FEN refused: /],
    // chess.js takes this one; the engine refuses it with the line of its check.
    ['QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k w - - 0 1', /^FEN refused by the engine: malformed FEN \(\d+\)/],
  ];
  for (const [text, expected] of cases) {
    await setUp(page, text, { refused: true });
    await waitStatus(page, expected);
    assert.deepEqual(await moves(page), before.moves, text);
    assert.equal(await fen(page), before.fen, text);
  }
  // The game goes on after a refusal: the engine still answers.
  await clickMove(page, 'g1', 'f3');
  await waitPlies(page, 4);
  replay(await moves(page));
});

test('clicking a move shows its position; copy PGN and FEN', async () => {
  const page = await gameAfterFirstMove('e2', 'e4');
  const list = await moves(page);
  await page.locator('#moves > *').first().click();
  const afterFirst = replay(list.slice(0, 1));
  assert.equal(await fen(page), afterFirst.fen());
  await expectPiece(page, 'e4', 'wp');
  await expectPiece(page, 'e2', null);
  await page.getByRole('button', { name: 'Copy FEN', exact: true }).click();
  assert.equal(await page.inputValue('#export'), afterFirst.fen());
  await page.getByRole('button', { name: 'Last', exact: true }).click();
  assert.equal(await fen(page), replay(list).fen());
  await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
  const pgn = await page.inputValue('#export');
  const parsed = new Chess();
  parsed.loadPgn(pgn);
  assert.deepEqual(parsed.history(), list);
  assert.match(pgn, /\[White "You"\]/);
  assert.match(pgn, /\[Black "TARVIK"\]/);
});

test('analysis follows moves and take-backs with new lines, then stops', async () => {
  const page = await openPage();
  await page.getByRole('button', { name: 'Analyse', exact: true }).click();
  const lineStarting = async (prefix) => {
    await page.waitForFunction(
      (p) => [...document.querySelectorAll('#thinking > *')].some((l) => l.textContent.split('  ').at(-1).startsWith(p)),
      prefix, { timeout: REPLY_MS });
  };
  await lineStarting('1. ');
  // In analysis the player moves for both sides.
  await clickMove(page, 'e2', 'e4');
  await lineStarting('1... ');
  await clickMove(page, 'c7', 'c5');
  await lineStarting('2. ');
  assert.deepEqual(await moves(page), ['e4', 'c5']);
  await page.getByRole('button', { name: 'Take back', exact: true }).click();
  await lineStarting('1... ');
  assert.deepEqual(await moves(page), ['e4']);
  const line = await page.textContent('#thinking > *');
  assert.match(line, /^depth \d+ {2}([+-]?\d+\.\d\d|(White|Black) mates in \d+) {2}\d+(\.\d+)? [kM]nps {2}1\.\.\. /);

  await page.getByRole('button', { name: 'Stop', exact: true }).click();
  await waitStatus(page, /^Analysis stopped/);
  const stopped = await page.locator('#thinking > *').allTextContents();
  await page.evaluate(() => window.tarvikPage.engineIdle());
  assert.equal(await page.evaluate(() => window.tarvikPage.searching), false);
  assert.deepEqual(await page.locator('#thinking > *').allTextContents(), stopped);
  const sent = await page.evaluate(() => window.tarvikPage.sent);
  assert.equal(sent.filter((l) => l === 'go infinite').length, sent.filter((l) => l === 'stop').length);
});

test('the thinking gives a mate from White\'s side, for either side to move', async () => {
  const page = await openPage();
  await page.getByRole('button', { name: 'Analyse', exact: true }).click();
  // A position set up during analysis is analysed in turn.
  for (const [start, expected] of [
    ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', /^depth \d+ {2}White mates in 1 .* 1\. Ra8#$/],
    ['r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1', /^depth \d+ {2}Black mates in 1 .* 1\.\.\. Ra1#$/],
  ]) {
    await setUp(page, start);
    await page.waitForFunction(
      ([source]) => [...document.querySelectorAll('#thinking > *')].some((l) => new RegExp(source).test(l.textContent)),
      [expected.source], { timeout: REPLY_MS });
  }
  await page.getByRole('button', { name: 'Stop', exact: true }).click();
  await waitStatus(page, /^Analysis stopped/);
});

test('a reload keeps the game and resumes with the engine on move', async () => {
  const page = await gameAfterFirstMove('e2', 'e4');
  const list = await moves(page);
  await page.getByRole('button', { name: 'Flip', exact: true }).click();
  await page.reload();
  await waitStatus(page, /^Your move/);
  assert.deepEqual(await moves(page), list);
  assert.equal(await fen(page), replay(list).fen());
  const a1 = await squareCenter(page, 'a1');
  const a8 = await squareCenter(page, 'a8');
  assert.ok(a1.y < a8.y, 'the flipped board stays flipped');

  // Reloaded while the engine thinks: it thinks again and moves.
  await newGame(page, 'Black', '5 s per move');
  await waitStatus(page, /^TARVIK is thinking/);
  await page.reload();
  await waitPlies(page, 1);
  await waitStatus(page, /^Your move/);
  replay(await moves(page));
});

test('on a phone\'s width the page fits, and the buttons work from the keyboard', async () => {
  const page = await openPage({ viewport: { width: 390, height: 844 } });
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
  assert.ok(fits, 'no sideways scrolling');
  const board = await page.locator('#board').boundingBox();
  assert.ok(board.width >= 300 && board.x >= 0 && board.x + board.width <= 390, JSON.stringify(board));
  const a1 = await squareCenter(page, 'a1');
  await page.getByRole('button', { name: 'Flip', exact: true }).focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction((y) => {
    const r = document.querySelector('[data-square="a1"]').getBoundingClientRect();
    return r.y + r.height / 2 < y;
  }, a1.y);
});

// Plays the page's side with random legal moves (a fixed seed) until the game
// ends; checks every reply and the clocks on the way. Returns the chess.js game.
async function playOut(page, human, perMove, start = new Chess().fen()) {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const clockText = perMove ? /^\d+ s\/move$/ : /^\d+:\d\d(\.\d)?$/;
  for (let ply = 0; ply < 600; ply++) {
    await page.waitForFunction(
      ([source]) => new RegExp(source).test(document.getElementById('status').textContent),
      [`^Your move|${RESULT.source}`], { timeout: REPLY_MS });
    for (const id of ['#clock-white', '#clock-black']) assert.match(await page.textContent(id), clockText);
    const text = await status(page);
    if (RESULT.test(text)) return { text, chess: replay(await moves(page), start) };
    const chess = replay(await moves(page), start);
    assert.equal(chess.turn(), human);
    const options = chess.moves({ verbose: true });
    const m = options[random(options.length)];
    const plies = (await moves(page)).length;
    await clickMove(page, m.from, m.to);
    if (m.promotion) await page.getByRole('button', { name: 'Queen', exact: true }).click();
    await waitPlies(page, plies + 1);
  }
  throw new Error('the game did not end in 600 plies');
}

test('whole games against the engine end with no illegal move, stall or loss on time', async () => {
  const page = await openPage();
  for (const [side, label] of [['White', '10 s + 0'], ['Black', '10 s + 0'], ['White', '1 s per move']]) {
    await newGame(page, side, label);
    const human = side === 'White' ? 'w' : 'b';
    const { text, chess } = await playOut(page, human, label.includes('per move'));
    const engine = human === 'w' ? 'Black' : 'White';
    const engineOutOfTime = [`${side} wins on time`, `Draw: ${engine} ran out of time`];
    assert.ok(!engineOutOfTime.some((t) => text.startsWith(t)), `${label}: the engine lost on time: ${text}`);
    // The clocks went to the engine in milliseconds, and with no increment
    // neither ever grew from one move to the next.
    const sent = await page.evaluate(() => window.tarvikPage.sent);
    const gos = sent.slice(sent.lastIndexOf('ucinewgame') + 1).filter((l) => l.startsWith('go '));
    assert.ok(gos.length > 0);
    let previous = null;
    for (const g of gos) {
      if (label.includes('per move')) {
        assert.equal(g, 'go movetime 1000');
        continue;
      }
      const m = g.match(/^go wtime (\d+) btime (\d+) winc 0 binc 0$/);
      assert.ok(m, g);
      const clocks = [Number(m[1]), Number(m[2])];
      if (previous) assert.ok(clocks[0] <= previous[0] && clocks[1] <= previous[1], `${previous} then ${clocks}`);
      previous = clocks;
    }
    console.log(`       ${side} at ${label}: ${text} after ${chess.history().length} plies`);
  }
  mkdirSync(dirname(SHOT), { recursive: true });
  await page.screenshot({ path: SHOT });
  console.log(`       screenshot in ${SHOT}`);
});

test('the bench in the browser and under Node keeps its node signature', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base + 'speed.html');
  await page.waitForFunction(() => /^bench/.test(document.getElementById('result').textContent), null, { timeout: 600_000 });
  const browserLine = await page.textContent('#result');
  assert.match(browserLine, /^bench: 16193014 nodes /);
  const tool = join(WASM, 'tarvik-tool-node.cjs');
  const node = spawnSync(process.execPath, [tool, 'bench'], { encoding: 'utf8', timeout: 600_000 });
  assert.equal(node.status, 0, node.stderr);
  const nodeLine = node.stdout.trim().split('\n').at(-1);
  assert.match(nodeLine, /^bench: 16193014 nodes /);
  console.log(`       chromium: ${browserLine}\n       node:     ${nodeLine}`);
});

if (!existsSync(join(SITE, 'index.html')) || !existsSync(join(SITE, 'tarvik.wasm'))) {
  console.log(`no built page in ${SITE}: run make web first`);
  process.exit(1);
}
const { server, url } = await startServer();
base = url;
browser = await chromium.launch({ executablePath: findChromium() });
process.on('exit', () => server.kill());
await run().finally(() => browser.close());
