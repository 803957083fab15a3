// The page in a real browser (Debian's chromium under playwright-core): moves
// by click, drag and keyboard, the marks of legal moves, the rules, the clocks
// and their places, levels, analysis with its bar, arrow and lines, storage,
// set-up, PGN import, resign, draw and rematch, both engine builds, and whole
// games against the engine in its worker. TARVIK_WEB names the built
// page and TARVIK_WASM the WebAssembly build (make web), TARVIK_CHROMIUM the
// browser when it is not on PATH, TARVIK_WEB_REPLY_MS the ceiling of a wait;
// node --test-name-pattern=WORDS runs only the cases whose names match.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess, SQUARES } from 'chess.js';
import { chromium } from 'playwright-core';
import { after, before, describe, test } from 'node:test';
import { benchCount } from '../e2e/lib/bench-signature.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = process.env.TARVIK_WEB ?? join(ROOT, 'build/web');
const WASM = process.env.TARVIK_WASM ?? join(ROOT, 'build/wasm'); // the tool built for Node
const SHOT = process.env.TARVIK_SCREENSHOT ?? join(ROOT, 'build/web-test/page.png');
const REPLY_MS = Number(process.env.TARVIK_WEB_REPLY_MS ?? 120_000); // a ceiling against a hang, not a measure of speed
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
// Its confirmations are accepted unless page.confirmAnswer says otherwise,
// and kept in page.dialogs. `init` runs in the page before its own scripts.
async function openPage({ viewport, init } = {}) {
  const context = await browser.newContext({ viewport: viewport ?? { width: 1200, height: 900 } });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  page.errors = [];
  page.warnings = []; // the console's warnings and errors
  page.dialogs = [];
  page.confirmAnswer = true;
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => ['warning', 'error'].includes(m.type()) && page.warnings.push(m.text()));
  page.on('dialog', (d) => {
    page.dialogs.push(d.message());
    return page.confirmAnswer ? d.accept() : d.dismiss();
  });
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
// The main line's moves (side lines follow them in the list, in brackets).
const moves = (page) => page.locator('#moves > button[data-ply]').allTextContents();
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

// Answers the page's question with the button named `name`.
async function choose(page, name) {
  await page.locator('#choice[open]').getByRole('button', { name, exact: true }).click();
}

// Sets `text` up, playing the side `as` ('White' or 'Black', by default the
// side on move) or 'analyse'; unless it is to be refused, waits until the
// page shows it.
async function setUp(page, text, { refused = false, as } = {}) {
  await page.fill('#fen-input', text);
  await page.getByRole('button', { name: 'Set up', exact: true }).click();
  if (refused) return;
  const side = as ?? (text.split(' ')[1] === 'b' ? 'Black' : 'White');
  await choose(page, side === 'analyse' ? 'Just analyse' : `Play as ${side}`);
  await page.waitForFunction((f) => document.getElementById('fen').value === f, text, { timeout: REPLY_MS });
}

// Resume game, the player taking `side` ('White' or 'Black').
async function resume(page, side) {
  await page.getByRole('button', { name: 'Resume game', exact: true }).click();
  await choose(page, `Play as ${side}`);
}

function center(box) {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The board's square (a rect); its pieces and marks carry data-square too.
const square = (page, name) => page.locator(`rect[data-square="${name}"]`);

async function squareCenter(page, name) {
  return center(await square(page, name).boundingBox());
}

// Waits until the board has drawn the position the page holds (#fen): the
// board takes input only once its drawing is done.
async function boardDrawn(page) {
  await page.waitForFunction(() => {
    const placement = document.getElementById('fen').value.split(' ')[0];
    const drawn = {};
    for (const g of document.querySelectorAll('.pieces g[data-piece][data-square]')) {
      if (g.getAttribute('visibility') !== 'hidden') drawn[g.getAttribute('data-square')] = g.getAttribute('data-piece');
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
  await square(page, from).click();
  await square(page, to).click();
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

const pieceOn = (page, name) =>
  page.evaluate((s) => document.querySelector(`.pieces g[data-square="${s}"]`)?.getAttribute('data-piece') ?? null, name);

// The board draws a new position on its next animation frames: waits for
// `piece` ('wp', or null for none) on `square`, then compares.
async function expectPiece(page, square, piece) {
  await page.waitForFunction(
    ([s, p]) => (document.querySelector(`.pieces g[data-square="${s}"]`)?.getAttribute('data-piece') ?? null) === p,
    [square, piece], { timeout: 10_000 },
  ).catch(() => {});
  assert.equal(await pieceOn(page, square), piece, `the piece on ${square}`);
}

// The first legal quiet move of White's in `fenText` other than a king's.
function quietMove(fenText) {
  const m = new Chess(fenText).moves({ verbose: true }).find((x) => !x.captured && x.piece !== 'k');
  return [m.from, m.to];
}

if (!existsSync(join(SITE, 'index.html')) || !existsSync(join(SITE, 'tarvik.wasm'))) {
  console.log(`no built page in ${SITE}: run make web first`);
  process.exit(1);
}

describe('the page in a browser', () => {
  let server;
  before(async () => {
    ({ server, url: base } = await startServer());
    browser = await chromium.launch({ executablePath: findChromium() });
  });
  after(async () => {
    await browser?.close();
    server?.kill();
  });

  test('a move by clicks and a move by drag each get a legal reply, shown on the board', async () => {
    const page = await openPage();
    await newGame(page, 'White', '1 s per move');
    assert.equal(await page.locator('rect[data-square]').count(), 64);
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

  test('a promotion asks for the piece on the board and plays the one chosen; called off, the pawn goes back', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    await setUp(page, '8/P6k/8/8/8/8/6KP/8 w - - 0 1');
    await waitStatus(page, /^Your move/);
    await clickMove(page, 'a7', 'a8');
    // The library's own dialog, on the board.
    await page.waitForSelector('#board .promotion-dialog-button-group[data-piece="wq"]');
    await page.keyboard.press('Escape');
    await expectPiece(page, 'a7', 'wp');
    assert.deepEqual(await moves(page), []);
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

  test('set-up refuses a bad FEN with a sentence saying why, the engine\'s refusals included', async () => {
    const page = await gameAfterFirstMove('e2', 'e4');
    const before = { moves: await moves(page), fen: await fen(page) };
    const cases = [
      // chess.js refuses these ...
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', 'the board must have eight ranks, separated by "/"'],
      ['not a fen', 'a FEN needs six fields: the pieces, the side to move, castling, en passant and the two move counters'],
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', 'the side to move must be "w" or "b"'],
      ['8/8/8/8/8/8/8/4K3 w - - 0 1', 'Black has no king'],
      // ... and the engine these, which chess.js takes.
      ['4k3/8/8/8/8/8/8/4RK2 w - - 0 1', 'the side not to move is in check'],
      ['QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k w - - 0 1', 'one side has more pieces of a kind than a game can bring about'],
    ];
    for (const [text, reason] of cases) {
      await setUp(page, text, { refused: true });
      await waitStatus(page, new RegExp(`^FEN refused: ${reason.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}\\.$`));
      assert.deepEqual(await moves(page), before.moves, text);
      assert.equal(await fen(page), before.fen, text);
    }
    // A refusal asks nothing and loses nothing: the game goes on, the engine answers.
    assert.deepEqual(page.dialogs, []);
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
    // A position set up for analysis is analysed.
    for (const [start, expected] of [
      ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', /^depth \d+ {2}White mates in 1 .* 1\. Ra8#$/],
      ['r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1', /^depth \d+ {2}Black mates in 1 .* 1\.\.\. Ra1#$/],
    ]) {
      await setUp(page, start, { as: 'analyse' });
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
      const r = document.querySelector('rect[data-square="a1"]').getBoundingClientRect();
      return r.y + r.height / 2 < y;
    }, a1.y);
  });

  // The legal-target marks on the board, by their squares.
  const targets = (page) =>
    page.evaluate(() => [...document.querySelectorAll('[data-legal-target]')].map((m) => m.dataset.legalTarget).sort());
  const captureTargets = (page) =>
    page.evaluate(() => [...document.querySelectorAll('[data-legal-target]')]
      .filter((m) => m.querySelector('.marker-capture')).map((m) => m.dataset.legalTarget).sort());

  test('a click on a piece marks it and shows dots on exactly its legal targets, rings on captures', async () => {
    const page = await openPage();
    // [position, square clicked, targets, of which captures]
    const cases = [
      [null, 'e2', ['e3', 'e4'], []],
      [null, 'g1', ['f3', 'h3'], []],
      [null, 'e7', [], []], // the engine's piece
      [null, 'e1', [], []], // a piece with no move
      // En passant, a capture onto an empty square, and a plain capture.
      ['4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 2', 'e5', ['d6', 'e6', 'f6'], ['d6', 'f6']],
      // A promotion shows its square once.
      ['1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1', 'a7', ['a8', 'b8'], ['b8']],
    ];
    for (const [start, from, expected, captures] of cases) {
      if (start) {
        await setUp(page, start);
        await waitStatus(page, /^Your move/);
      }
      await boardDrawn(page);
      await square(page, from).click();
      if (expected.length) await page.waitForSelector('[data-legal-target]');
      assert.deepEqual(await targets(page), expected, `${start ?? 'start'} ${from}`);
      assert.deepEqual(await captureTargets(page), captures, `${start ?? 'start'} ${from}`);
      const selected = await page.evaluate(() => [...document.querySelectorAll('.markers g')]
        .filter((g) => g.querySelector('.marker-selected')).map((g) => g.dataset.square));
      assert.deepEqual(selected, expected.length ? [from] : [], `${from} marked`);
      // A second click on the piece puts it down again, and the marks go.
      if (expected.length) await square(page, from).click();
      assert.deepEqual(await targets(page), [], `${from}: the dots go`);
    }
    // The dots go with the move made.
    await setUp(page, new Chess().fen());
    await waitStatus(page, /^Your move/);
    await square(page, 'd2').click();
    await page.waitForSelector('[data-legal-target="d4"]');
    await square(page, 'd4').click();
    await waitPlies(page, 1);
    assert.deepEqual(await targets(page), []);
    assert.deepEqual(page.errors, []);
  });

  // Each clock's edge and label, and whether it sits above or below the board.
  async function clockPlaces(page) {
    return page.evaluate(() => {
      const board = document.getElementById('board').getBoundingClientRect();
      return Object.fromEntries(['white', 'black'].map((side) => {
        const el = document.getElementById(`clock-${side}`);
        const r = el.getBoundingClientRect();
        return [side, { edge: el.dataset.edge, label: el.dataset.label, above: r.bottom <= board.top + 1, below: r.top >= board.bottom - 1 }];
      }));
    });
  }

  test('each clock sits on its player\'s side of the board, labelled, in both orientations', async () => {
    const page = await openPage();
    const engine = /^TARVIK \(/;
    const expectPlaces = async (what, bottom, human) => {
      const places = await clockPlaces(page);
      for (const side of ['white', 'black']) {
        const p = places[side];
        const atBottom = side === bottom;
        assert.equal(p.edge, atBottom ? 'bottom' : 'top', `${what}: ${side}'s edge`);
        assert.ok(atBottom ? p.below : p.above, `${what}: ${side}'s clock ${JSON.stringify(p)}`);
        if (side === human) assert.equal(p.label, 'You', what);
        else assert.match(p.label, engine, what);
      }
    };
    await expectPlaces('White', 'white', 'white');
    await page.getByRole('button', { name: 'Flip', exact: true }).click();
    await expectPlaces('White, flipped', 'black', 'white');
    await newGame(page, 'Black', '1 s per move');
    await waitStatus(page, /^Your move/);
    await expectPlaces('Black', 'black', 'black');
    await page.getByRole('button', { name: 'Flip', exact: true }).click();
    await expectPlaces('Black, flipped', 'white', 'black');
  });

  test('each side\'s clock starts with that side\'s first move', async () => {
    const page = await openPage();
    for (const side of ['Black', 'White']) {
      await newGame(page, side, '1 min + 0');
      await waitStatus(page, /^Your move/);
      const human = side === 'White' ? 'white' : 'black';
      // Before the player's first move the player's clock stands still, full.
      assert.equal(await page.textContent(`#clock-${human}`), '1:00');
      assert.equal(await page.locator(`#clock-${human}.running`).count(), 0);
      const plies = (await moves(page)).length;
      const [from, to] = side === 'White' ? ['e2', 'e4'] : ['e7', 'e5'];
      await clickMove(page, from, to);
      await waitPlies(page, plies + 2);
      await waitStatus(page, /^Your move/);
      // The engine was told of both clocks: neither side lost time on its first move.
      const gos = (await page.evaluate(() => window.tarvikPage.sent)).filter((l) => l.startsWith('go '));
      const m = gos.at(-1).match(/^go wtime (\d+) btime (\d+)/);
      const first = side === 'White' ? Number(m[1]) : Number(m[2]);
      const engineFirst = side === 'White' ? Number(m[2]) : Number(m[1]);
      assert.equal(first, 60000, `${side}: ${gos.at(-1)}`);
      if (side === 'White') assert.equal(engineFirst, 60000, gos.at(-1));
      // From its second move on, the player's clock runs.
      await page.waitForSelector(`#clock-${human}.running`);
    }
  });

  test('a whole game by keyboard: set-up, a move on the board by the arrow keys, a typed move', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    await page.focus('#fen-input');
    await page.keyboard.type('7k/8/8/8/8/8/R7/1R4K1 w - - 0 1');
    await page.keyboard.press('Enter');
    // The question takes the focus: Enter on its first answer, White.
    await page.waitForSelector('#choice[open]');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('fen').value.startsWith('7k/'), null, { timeout: REPLY_MS });
    await waitStatus(page, /^Your move/);
    await boardDrawn(page);
    // The board takes focus; its keys start on a1: up to a2, Enter, up to a7, Enter.
    await page.focus('#board svg');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#board') !== null), true);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-legal-target="a7"]');
    for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await waitPlies(page, 2);
    await waitStatus(page, /^Your move/);
    assert.deepEqual(await moves(page), ['Ra7', 'Kg8']);
    // A typed move that is not legal is refused with its text; then the mate.
    await page.focus('#move-input');
    await page.keyboard.type('Rb9');
    await page.keyboard.press('Enter');
    await waitStatus(page, /^Rb9 is not a legal move here/);
    await page.fill('#move-input', '');
    await page.keyboard.type('Rb8#');
    await page.keyboard.press('Enter');
    await waitStatus(page, /^White wins by checkmate \(1-0\)/);
    assert.deepEqual(await moves(page), ['Ra7', 'Kg8', 'Rb8#']);
    // The board has text for a screen reader: its pieces as a list.
    assert.match(await page.textContent('#board .cm-chessboard-accessibility'), /Pieces White\s+King g1 ?Rook a7 ?Rook b8/);
  });

  test('a level chosen is sent to the engine, kept over a reload and named in the PGN and on the clock', async () => {
    const page = await openPage();
    const values = await page.$$eval('#level option', (o) => o.map((x) => x.value));
    assert.equal(values.at(-1), 'full');
    if (values.length === 1) {
      // An engine without UCI_Elo: the page plays at full strength only.
      assert.equal(await page.isDisabled('#level'), true);
      console.log('       the engine has no UCI_Elo: full strength only');
      return;
    }
    assert.ok(values.slice(0, -1).every((v) => /^\d+$/.test(v)), values.join(' '));
    const setting = values[1];
    await page.selectOption('#level', setting);
    // The option names the level and its measured Elo: "Casual (876)".
    const [, name, elo] = await page.$eval('#level', (s) => s.selectedOptions[0].textContent.match(/^(.+) \((\d+)\)$/));
    await newGame(page, 'White', '1 s per move');
    await clickMove(page, 'e2', 'e4');
    await waitPlies(page, 2);
    await waitStatus(page, /^Your move/);
    const sent = await page.evaluate(() => window.tarvikPage.sent);
    const go = sent.lastIndexOf('go movetime 1000');
    assert.ok(sent.slice(0, go).includes('setoption name UCI_LimitStrength value true'), sent.join('\n'));
    assert.ok(sent.slice(0, go).includes(`setoption name UCI_Elo value ${setting}`), sent.join('\n'));
    await page.reload();
    await waitStatus(page, /^Your move/);
    assert.equal(await page.inputValue('#level'), setting);
    assert.equal(await page.getAttribute('#clock-black', 'data-label'), `TARVIK (${name}, ${elo})`);
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    const pgn = await page.inputValue('#export');
    assert.match(pgn, new RegExp(`\\[Black "TARVIK \\(${name}, ${elo}\\)"\\]`));
    assert.match(pgn, new RegExp(`\\[BlackElo "${elo}"\\]`));
    // Analysis is at full strength, and back to the level in the game.
    await page.getByRole('button', { name: 'Analyse', exact: true }).click();
    await page.waitForSelector('#lines > *', { timeout: REPLY_MS });
    const analysing = await page.evaluate(() => window.tarvikPage.sent);
    assert.equal(analysing.filter((l) => l.startsWith('setoption name UCI_LimitStrength')).at(-1),
      'setoption name UCI_LimitStrength value false');
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await waitStatus(page, /^Analysis stopped/);
  });

  // The lines shown: each one's first move in coordinates, and the bar's score.
  const analysisShown = (page) => page.evaluate(() => ({
    lines: [...document.getElementById('lines').children].map((l) => l.dataset.move),
    score: document.getElementById('evalbar').dataset.score,
    arrows: [...document.querySelectorAll('#board [data-arrow]')].map((a) => a.dataset.arrow),
  }));

  // Waits until the analysis shows `count` lines (at least `least`) of
  // different moves, all legal in `fen`, with the bar scored and the arrow on
  // the first line's move.
  async function waitAnalysis(page, fen, count, least = count) {
    const legal = new Chess(fen).moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion ?? ''));
    const shown = await page.waitForFunction(([moves, n, low]) => {
      const lines = [...document.getElementById('lines').children].map((l) => l.dataset.move);
      const arrows = [...document.querySelectorAll('#board [data-arrow]')].map((a) => a.dataset.arrow);
      const score = document.getElementById('evalbar').dataset.score;
      const ok = lines.length >= low && lines.length <= n && lines.every((m) => moves.includes(m)) &&
        new Set(lines).size === lines.length && score !== '' && arrows.length === 1 && arrows[0] === lines[0].slice(0, 4);
      return ok && { lines, score, arrows };
    }, [legal, count, least], { timeout: REPLY_MS }).catch(async (e) => {
      throw new Error(`the analysis shows ${JSON.stringify(await analysisShown(page))}, not ${count} lines of ${fen}\n${e.message}`);
    });
    return shown.jsonValue();
  }

  test('analysis: the bar, the arrow and the lines follow a move and a take-back; in a game they are hidden', async () => {
    const page = await openPage();
    // In a game the engine's thinking is shut away.
    assert.equal(await page.isVisible('#thinking'), false);
    assert.equal(await page.isVisible('#evalbar'), false);
    await page.getByRole('button', { name: 'Analyse', exact: true }).click();
    assert.equal(await page.isVisible('#evalbar'), true);
    // Three lines where the engine has MultiPV, else the one it gives.
    const lines = (await page.isDisabled('#multipv')) ? 1 : 3;
    if (lines > 1) await page.selectOption('#multipv', String(lines));
    const shown = await waitAnalysis(page, new Chess().fen(), lines);
    assert.match(shown.score, /^-?\d+$/);
    // After a search of a nearby position the engine may give a root move in
    // two of its lines: the page shows it once, so from here on a line may be
    // missing until the engine gives it again.
    await clickMove(page, 'e2', 'e4');
    const afterE4 = replay(['e4']).fen();
    await waitAnalysis(page, afterE4, lines, 1);
    await page.getByRole('button', { name: 'Take back', exact: true }).click();
    // A line clicked is played (its move read as it is clicked: the next
    // depth may reorder the lines in between). A line's button stays through
    // the lines' redraws, so that a press and its release land on one line:
    // a button replaced meanwhile took the click away from every line.
    await waitAnalysis(page, new Chess().fen(), lines, 1);
    const button = await page.locator('#lines > *').first().elementHandle();
    const thinking = await page.locator('#thinking > *').first().textContent();
    await page.waitForFunction((before) => document.querySelector('#thinking > *')?.textContent !== before,
      thinking, { timeout: REPLY_MS });
    assert.equal(await button.evaluate((line) => line.isConnected), true);
    const first = await button.evaluate((line) => {
      line.click();
      return line.dataset.move;
    });
    await page.waitForFunction(() => document.querySelectorAll('#moves > *').length >= 1, null, { timeout: REPLY_MS });
    assert.equal(replay(await moves(page)).history({ verbose: true })[0].lan, first);
    // Mates from White's side, for either side to move.
    for (const [start, score, move] of [
      ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', '#1', 'a1a8'],
      ['r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1', '#-1', 'a8a1'],
    ]) {
      await setUp(page, start, { as: 'analyse' });
      await page.waitForFunction(([s, m]) => document.getElementById('evalbar').dataset.score === s &&
        document.querySelector('#lines > *')?.dataset.move === m, [score, move], { timeout: REPLY_MS });
    }
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await waitStatus(page, /^Analysis stopped/);
    // Back in the game, the bar and the arrow go.
    await resume(page, 'White');
    assert.equal(await page.isVisible('#evalbar'), false);
    assert.deepEqual((await analysisShown(page)).arrows, []);
  });

  const PGN = `[Event "A club game"]
  [White "Anna"]
  [Black "Ben"]
  [Result "*"]

  1. e4 {a comment} e5 2. Nf3 Nc6 3. Bb5 a6 (3... Nf6 4. O-O) 4. Ba4 *`;

  test('a pasted PGN is replayed, browsed with the move shown named, and played on against the engine', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    await page.fill('#pgn-input', 'this is no game');
    await page.getByRole('button', { name: 'Load PGN', exact: true }).click();
    await waitStatus(page, /^PGN refused: /);
    assert.deepEqual(await moves(page), []);
    await page.fill('#pgn-input', PGN);
    await page.getByRole('button', { name: 'Load PGN', exact: true }).click();
    await choose(page, 'Black (Ben)');
    await waitStatus(page, /^Game loaded, 7 plies/);
    const list = ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4'];
    assert.deepEqual(await moves(page), list);
    assert.equal(await fen(page), replay(list).fen());
    await page.getByRole('button', { name: 'First', exact: true }).click();
    await waitStatus(page, /^Viewing the starting position \(ply 0 of 7\)/);
    await page.getByRole('button', { name: 'Next', exact: true }).click();
    await waitStatus(page, /^Viewing the position after 1\. e4 \(ply 1 of 7\)/);
    await page.locator('#moves > *').nth(3).click();
    await waitStatus(page, /^Viewing the position after 2\.\.\. Nc6 \(ply 4 of 7\)/);
    assert.equal(await fen(page), replay(list.slice(0, 4)).fen());
    await page.getByRole('button', { name: 'Last', exact: true }).click();
    // Played on: the player takes Black, the engine the other side.
    await resume(page, 'Black');
    await waitStatus(page, /^Your move/);
    await clickMove(page, 'b7', 'b5');
    await waitPlies(page, 9);
    await waitStatus(page, /^Your move/);
    replay(await moves(page));
    // The export box holds this game, not an earlier one.
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    const parsed = new Chess();
    parsed.loadPgn(await page.inputValue('#export'));
    assert.deepEqual(parsed.history(), await moves(page));
    assert.equal(await page.getAttribute('#clock-black', 'data-label'), 'You');
  });

  test('resign, a draw offer declined and accepted, rematch with colours swapped, and the confirmation', async () => {
    const page = await gameAfterFirstMove('e2', 'e4');
    const list = await moves(page);
    // Refused confirmation: the game stays.
    page.confirmAnswer = false;
    for (const name of ['New game', 'Play Black']) {
      await page.getByRole('button', { name, exact: true }).click();
      assert.deepEqual(await moves(page), list, name);
    }
    assert.equal(page.dialogs.length, 2);
    page.confirmAnswer = true;
    await page.getByRole('button', { name: 'Offer draw', exact: true }).click();
    await waitStatus(page, /^TARVIK declines the draw/);
    await page.getByRole('button', { name: 'Resign', exact: true }).click();
    await waitStatus(page, /^Black wins by resignation \(0-1\)/);
    assert.equal(await page.isDisabled('#resign'), true);
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    assert.match(await page.inputValue('#export'), /\[Result "0-1"\]/);
    // After a game nothing is asked.
    const asked = page.dialogs.length;
    await page.getByRole('button', { name: 'Rematch', exact: true }).click();
    await waitPlies(page, 1);
    await waitStatus(page, /^Your move/);
    assert.equal(page.dialogs.length, asked);
    assert.equal(await page.getAttribute('#clock-black', 'data-label'), 'You');
    assert.equal(await page.getAttribute('#clock-black', 'data-edge'), 'bottom');
    assert.equal(await page.inputValue('#control'), 'move1');
    // The export box followed the new game.
    const parsed = new Chess();
    parsed.loadPgn(await page.inputValue('#export'));
    assert.deepEqual(parsed.history(), await moves(page));
    // A dead draw after move 30: the engine takes it.
    await setUp(page, 'k7/6r1/8/8/8/8/1R6/7K b - - 0 60');
    assert.equal(page.dialogs.length, asked + 1);
    await waitStatus(page, /^Your move/);
    await clickMove(page, 'g7', 'g6');
    await waitPlies(page, 2);
    await waitStatus(page, /^Your move/);
    await page.getByRole('button', { name: 'Offer draw', exact: true }).click();
    await waitStatus(page, /^Draw by agreement \(1\/2-1\/2\)/);
  });

  test('a move, a check and the end each sound, and the switch silences them', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    const sounds = () => page.evaluate(() => window.tarvikPage.sounds);
    // [position, move, the sound of the player's move]
    for (const [start, from, to, sound] of [
      ['4k3/8/8/8/8/8/8/4K2R w - - 0 1', 'h1', 'h2', 'move'],
      ['4k3/8/8/8/8/8/8/4K2R w - - 0 1', 'h1', 'h8', 'check'],
      ['4k3/8/8/8/8/8/7p/4K2R w - - 0 1', 'h1', 'h2', 'capture'],
      ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', 'a1', 'a8', 'end'],
    ]) {
      await setUp(page, start);
      await waitStatus(page, /^Your move/);
      const before = (await sounds()).length;
      await clickMove(page, from, to);
      await page.waitForFunction((n) => window.tarvikPage.sounds.length > n, before, { timeout: REPLY_MS });
      assert.equal((await sounds())[before], sound, `${start} ${from}${to}`);
      await waitStatus(page, /^Your move|wins/);
    }
    await page.uncheck('#sound');
    await page.reload();
    await waitStatus(page, /wins/);
    assert.equal(await page.isChecked('#sound'), false);
    await newGame(page, 'White', '1 s per move');
    await clickMove(page, 'e2', 'e4');
    await waitPlies(page, 2);
    assert.deepEqual(await sounds(), []);
  });

  // A worker in place of the Promise Integration build's that fails to load.
  function failingJspiWorker() {
    const Real = window.Worker;
    window.Worker = class extends Real {
      constructor(url, options) {
        const broken = URL.createObjectURL(new Blob(['postMessage({ exit: "no engine here" })'], { type: 'text/javascript' }));
        super(String(url).includes('tarvik-jspi') ? broken : url, options);
      }
    };
  }

  test('both engine builds: Promise Integration where the browser has it, else Asyncify', async () => {
    for (const [build, init] of [
      ['jspi', undefined],
      ['asyncify', () => delete WebAssembly.Suspending],
      // A browser whose Promise Integration build does not start turns to Asyncify.
      ['asyncify', failingJspiWorker],
    ]) {
      const page = await openPage({ init });
      assert.equal(await page.evaluate(() => window.tarvikPage.build), build);
      await newGame(page, 'White', '1 s per move');
      await clickMove(page, 'e2', 'e4');
      await waitPlies(page, 2);
      await waitStatus(page, /^Your move/);
      replay(await moves(page));
      // An infinite analysis ends on Stop: the input reaches a searching engine.
      await page.getByRole('button', { name: 'Analyse', exact: true }).click();
      await page.waitForSelector('#lines > *', { timeout: REPLY_MS });
      await page.getByRole('button', { name: 'Stop', exact: true }).click();
      await waitStatus(page, /^Analysis stopped/);
      await page.evaluate(() => window.tarvikPage.engineIdle());
      assert.equal(await page.evaluate(() => window.tarvikPage.searching), false, build);
      assert.deepEqual(page.errors, [], build);
      await page.context().close();
    }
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

  // Sixty plies of knights out and back, for a list longer than its box.
  const LONG_PGN = Array.from({ length: 15 }, (_, i) => `${2 * i + 1}. Nf3 Nf6 ${2 * i + 2}. Ng1 Ng8`).join(' ');

  test('on a phone the page stays where it is as the game goes on; the move list scrolls in its own box', async () => {
    const page = await openPage({ viewport: { width: 390, height: 844 } });
    await newGame(page, 'White', '1 s per move');
    await page.evaluate(() => window.scrollTo(0, 0));
    for (let ply = 1; ply <= 6; ply += 2) {
      await clickMove(page, ...quietMove(await fen(page)));
      await waitPlies(page, ply + 1);
      await waitStatus(page, /^Your move/);
      assert.equal(await page.evaluate(() => window.scrollY), 0, `the page scrolled after ply ${ply + 1}`);
    }
    // A long game browsed by the keys: the list brings the move shown into its box.
    await page.evaluate((text) => {
      document.getElementById('pgn-input').value = text;
      document.getElementById('pgn-load').click();
    }, LONG_PGN);
    await choose(page, 'White');
    await waitPlies(page, 60);
    await page.evaluate(() => {
      document.activeElement?.blur();
      window.scrollTo(0, 0);
    });
    await page.keyboard.press('ArrowLeft');
    await waitStatus(page, /^Viewing .* \(ply 59 of 60\)/);
    const shown = await page.evaluate(() => {
      const list = document.getElementById('moves').getBoundingClientRect();
      const current = document.querySelector('#moves .current').getBoundingClientRect();
      return { pageY: window.scrollY, inside: current.top >= list.top - 1 && current.bottom <= list.bottom + 1 };
    });
    assert.deepEqual(shown, { pageY: 0, inside: true });
  });

  test('a move clicked at once after the engine\'s reply is taken, while the board still animates', async () => {
    const page = await openPage();
    await newGame(page, 'White', '10 s + 0');
    await clickMove(page, 'e2', 'e4');
    const centers = {};
    for (const s of SQUARES) centers[s] = await squareCenter(page, s);
    for (let ply = 2; ply <= 12; ply += 2) {
      // The position as soon as the reply is in the list, and the clicks at
      // once, with no wait for the board's drawing: they land in its animation.
      const shown = await page.waitForFunction(
        (k) => document.querySelectorAll('#moves > *').length >= k && document.getElementById('fen').value,
        ply, { timeout: REPLY_MS, polling: 5 },
      );
      const [from, to] = quietMove(await shown.jsonValue());
      await page.mouse.click(centers[from].x, centers[from].y);
      await page.mouse.click(centers[to].x, centers[to].y);
      await waitPlies(page, ply + 1);
    }
    replay(await moves(page));
  });

  const button = (page, name) => page.getByRole('button', { name, exact: true });

  test('a finished game stays finished: after resignation, time or mate nothing plays it on, analysis still works', async () => {
    const page = await openPage();
    const ends = [
      ['resignation', '1 s per move', async () => {
        await clickMove(page, 'e2', 'e4');
        await waitPlies(page, 2);
        await button(page, 'Resign').click();
      }, /^Black wins by resignation \(0-1\)/],
      // White's clock starts with White's first move and runs out.
      ['time', '10 s + 0', async () => {
        await clickMove(page, 'e2', 'e4');
        await waitPlies(page, 2);
      }, /^Black wins on time \(0-1\)/],
      ['mate', '1 s per move', async () => {
        await setUp(page, '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1');
        await clickMove(page, 'a1', 'a8');
      }, /^White wins by checkmate \(1-0\)/],
    ];
    for (const [how, control, end, result] of ends) {
      await newGame(page, 'White', control);
      await end();
      await waitStatus(page, result);
      const list = await moves(page);
      assert.equal(await page.isDisabled('#take-back'), true, how);
      await button(page, 'Analyse').click();
      await waitStatus(page, new RegExp(`^Analys.*\\(the game: ${result.source.slice(1)}`));
      assert.deepEqual(await page.$$eval('#resume, #take-back', (bs) => bs.map((b) => b.disabled)), [true, true], how);
      // The positions of the game can be analysed.
      await button(page, 'First').click();
      await page.waitForSelector('#lines > *', { timeout: REPLY_MS });
      await button(page, 'Stop').click();
      await page.evaluate(() => window.tarvikPage.engineIdle());
      assert.deepEqual(await moves(page), list, how);
      assert.equal(await page.isDisabled('#rematch'), false, how);
    }
  });

  test('set-up asks for the player\'s side, or analysis, where the engine never moves', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    const start = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
    // Analysed: no move is made, the analysis runs.
    await setUp(page, start, { as: 'analyse' });
    await page.waitForSelector('#lines > *', { timeout: REPLY_MS });
    assert.deepEqual(await moves(page), []);
    assert.match(await status(page), /^Analysing/);
    // Black in a position with White on move: the engine plays White's move.
    await setUp(page, start, { as: 'Black' });
    await waitPlies(page, 1);
    await waitStatus(page, /^Your move/);
    assert.equal(await page.getAttribute('#clock-black', 'data-edge'), 'bottom');
    // Called off, nothing changes.
    const before = await fen(page);
    await page.fill('#fen-input', new Chess().fen());
    await button(page, 'Set up').click();
    await choose(page, 'Cancel');
    assert.equal(await fen(page), before);
  });

  test('resume plays on from the position shown, with the side chosen', async () => {
    const page = await openPage();
    await page.selectOption('#control', { label: '1 s per move' });
    await page.fill('#pgn-input', PGN);
    await button(page, 'Load PGN').click();
    await choose(page, 'White (Anna)');
    await waitStatus(page, /^Game loaded/);
    await page.locator('#moves > *').nth(3).click();
    await waitStatus(page, /\(ply 4 of 7\)/);
    // Called off, the game stays whole.
    await button(page, 'Resume game').click();
    assert.match(await page.textContent('#choice-text'), /^Play on from the position after 2\.\.\. Nc6 \(the 3 later plies go\)/);
    await choose(page, 'Cancel');
    assert.equal((await moves(page)).length, 7);
    await resume(page, 'White');
    await waitStatus(page, /^Your move/);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Nf3', 'Nc6']);
    await clickMove(page, 'f1', 'c4');
    await waitPlies(page, 6);
    replay(await moves(page));
    assert.equal(await page.getAttribute('#clock-white', 'data-label'), 'You');
  });

  test('the evaluation bar turns with the board: the side at the bottom fills from the bottom', async () => {
    const page = await openPage();
    await button(page, 'Analyse').click();
    await page.waitForFunction(() => document.getElementById('evalbar').dataset.score !== '', null, { timeout: REPLY_MS });
    // Where White's part of the bar (the fill) meets the bar's edges.
    const fill = () => page.evaluate(() => {
      const bar = document.getElementById('evalbar');
      const b = bar.getBoundingClientRect();
      const f = bar.querySelector('.fill').getBoundingClientRect();
      return { orientation: bar.dataset.orientation, atBottom: Math.abs(f.bottom - b.bottom) < 1, atTop: Math.abs(f.top - b.top) < 1 };
    });
    assert.deepEqual(await fill(), { orientation: 'white', atBottom: true, atTop: false });
    await button(page, 'Flip').click();
    await page.waitForFunction(() => document.getElementById('evalbar').dataset.orientation === 'black');
    assert.deepEqual(await fill(), { orientation: 'black', atBottom: false, atTop: true });
  });

  test('a screen reader hears the engine\'s move, reads the moves by number and colour, and finds no closed dialog', async () => {
    const page = await gameAfterFirstMove('e2', 'e4');
    const reply = (await moves(page))[1];
    assert.equal(await page.textContent('#announce'), `TARVIK played 1... ${reply}`);
    assert.equal(await page.getAttribute('#announce', 'aria-live'), 'polite');
    assert.deepEqual(await page.$$eval('#moves > *', (bs) => bs.map((b) => b.getAttribute('aria-label'))),
      ['1. White: e4', `1... Black: ${reply}`]);
    // The promotion dialog is there for the screen reader only while it is open.
    await setUp(page, '8/P6k/8/8/8/8/6KP/8 w - - 0 1');
    assert.equal(await page.getByRole('dialog').count(), 0);
    await clickMove(page, 'a7', 'a8');
    await page.waitForSelector('#board .promotion-dialog-button-group[data-piece="wq"]');
    assert.equal(await page.getByRole('dialog').count(), 1);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#board .promotion-dialog-button-group'));
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  test('the board\'s focus frame shows for the keyboard\'s focus only', async () => {
    const page = await openPage();
    await boardDrawn(page);
    const frame = () => page.evaluate(() => {
      const indicator = document.querySelector('#board .keyboard-focus-indicator');
      return indicator.querySelector('.keyboard-focus') !== null && getComputedStyle(indicator).display !== 'none';
    });
    // A click on an empty square gives the board the focus.
    await square(page, 'e4').click();
    assert.equal(await page.evaluate(() => document.activeElement.closest('#board') !== null), true);
    assert.equal(await frame(), false, 'a click shows no frame');
    await page.focus('#move-input');
    await page.keyboard.press('Shift+Tab');
    await page.waitForFunction(() => document.activeElement.closest('#board') !== null);
    assert.equal(await frame(), true, 'the keyboard shows it');
  });

  test('resign asks first; an imported game names its players, opens from the side chosen and keeps its notes', async () => {
    const page = await gameAfterFirstMove('e2', 'e4');
    page.confirmAnswer = false;
    await button(page, 'Resign').click();
    assert.equal(page.dialogs.at(-1), 'Resign this game?');
    assert.match(await status(page), /^Your move/);
    page.confirmAnswer = true;
    await page.fill('#pgn-input', 'this is no game');
    await button(page, 'Load PGN').click();
    await waitStatus(page, /^PGN refused/);
    const refusedColour = await page.$eval('#status', (e) => getComputedStyle(e).color);
    await page.fill('#pgn-input', PGN);
    await button(page, 'Load PGN').click();
    await choose(page, 'Black (Ben)');
    await waitStatus(page, /^Game loaded, 7 plies \(1 side line and 1 comment kept with it\)/);
    assert.notEqual(await page.$eval('#status', (e) => getComputedStyle(e).color), refusedColour);
    const places = await clockPlaces(page);
    assert.deepEqual([places.white.label, places.white.above, places.black.label, places.black.below], ['Anna', true, 'Ben', true]);
    const record = await page.evaluate(() => JSON.parse(localStorage.getItem('tarvik-game')));
    assert.deepEqual([record.comments, record.variations], [{ 1: 'a comment' }, [{ ply: 6, moves: ['g8f6', 'e1g1'] }]]);
    await button(page, 'Copy PGN').click();
    assert.match(await page.inputValue('#export'), /\[White "Anna"\]\n\[Black "Ben"\]/);
  });

  test('the PGN gives the time control in PGN\'s own forms', async () => {
    const page = await openPage();
    for (const [label, tags] of [
      ['10 s + 0', ['[TimeControl "10"]']],
      ['3 min + 2 s', ['[TimeControl "180+2"]']],
      ['1 s per move', ['[TimeControl "-"]', '[TimePerMove "1 s"]']],
    ]) {
      await page.selectOption('#control', { label });
      await button(page, 'Copy PGN').click();
      const pgn = await page.inputValue('#export');
      assert.deepEqual(pgn.split('\n').filter((l) => /^\[Time/.test(l)), tags, label);
    }
  });

  test('analysis of a mate deepens its other lines; a finished position\'s bar shows the result; no library warnings', async () => {
    const page = await openPage();
    await page.selectOption('#multipv', '3');
    await setUp(page, '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', { as: 'analyse' });
    await page.waitForFunction(
      () => [...document.querySelectorAll('#thinking > *')].some((l) => /^depth ([5-9]|\d\d) /.test(l.textContent)),
      null, { timeout: REPLY_MS });
    await page.waitForFunction(() => document.querySelectorAll('#lines > *').length === 3, null, { timeout: REPLY_MS });
    // The mate played: the bar shows the result.
    await clickMove(page, 'a1', 'a8');
    await page.waitForFunction(() => document.getElementById('evalbar').dataset.score === '1-0', null, { timeout: REPLY_MS });
    assert.equal(await page.textContent('#evalbar .bar-text'), '1-0');
    // A new game, the board turned and back, a move by drag and one by clicks.
    await newGame(page, 'White', '1 s per move');
    const turned = (white) => page.waitForFunction((w) => {
      const y = (s) => document.querySelector(`rect[data-square="${s}"]`).getBoundingClientRect().y;
      return (y('a1') > y('a8')) === w;
    }, white, { timeout: REPLY_MS });
    for (const white of [false, true]) {
      await button(page, 'Flip').click();
      await turned(white);
      await boardDrawn(page);
    }
    await dragMove(page, 'e2', 'e4');
    await waitPlies(page, 2);
    await waitStatus(page, /^Your move/);
    await clickMove(page, 'd2', 'd3');
    await waitPlies(page, 4);
    assert.deepEqual(page.warnings, []);
  });

  const SCHOLAR = '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
  // Forty moves of one of the engine's own games.
  const FORTY = `1. e4 e5 2. Nf3 Nc6 3. d4 exd4 4. Bc4 Nf6 5. e5 Qe7 6. O-O Nxe5 7. Re1 d6 8. Ng5 Be6
9. Bxe6 fxe6 10. f4 h6 11. fxe5 dxe5 12. Nf3 O-O-O 13. Rxe5 Kb8 14. Qd3 Nd7 15. Re2 Nc5 16. Qb5 Ka8
17. Qc4 Qf6 18. Re5 b6 19. Nbd2 Bd6 20. Ne4 Qe7 21. Nxd6 Rxd6 22. Bd2 Rhd8 23. Bb4 Rd5 24. Rxd5 Rxd5
25. Rd1 Qf6 26. Rxd4 Rf5 27. h3 c6 28. Bxc5 Rxc5 29. Qa6 Qf8 30. Rd7 Qb8 31. Qe2 Qe8 32. Rxg7 Ra5
33. Qc4 Qc8 34. Nd4 Rc5 35. Qa4 Ra5 36. Qb3 Rd5 37. Qa4 Ra5 38. Qxc6+ Qxc6 39. Nxc6 Rxa2 40. b3 Ra1+ *`;

  // Loads `pgn` seen from White's side.
  async function loadGame(page, pgn, plies) {
    await page.fill('#pgn-input', pgn);
    await page.getByRole('button', { name: 'Load PGN', exact: true }).click();
    await page.locator('#choice[open]').getByRole('button', { name: /^White/ }).click();
    await waitStatus(page, new RegExp(`^Game loaded, ${plies} plies`));
  }

  async function reviewDone(page, plies, timeout = REPLY_MS * 4) {
    await page.getByRole('button', { name: 'Review', exact: true }).click();
    await page.waitForFunction((n) => {
      const g = document.getElementById('review-graph');
      return g.dataset.state === 'done' && g.dataset.plies === String(n);
    }, plies, { timeout });
  }

  test('an imported finished game keeps its result: shown, exported, and not played on', async () => {
    const page = await openPage();
    for (const [pgn, plies, result, shown] of [
      [SCHOLAR, 7, '1-0', 'White wins by checkmate (1-0)'],
      // Resigned: the result is the PGN's own, with its reason when it gives one.
      ['[Result "0-1"]\n\n1. f3 e5 2. g4 d5 0-1', 4, '0-1', 'Black wins (0-1)'],
      ['[Result "1/2-1/2"]\n[Termination "agreed"]\n\n1. e4 e5 1/2-1/2', 2, '1/2-1/2', 'agreed (1/2-1/2)'],
      ['1. d4 d5 1-0', 2, '1-0', 'White wins (1-0)'],
    ]) {
      await loadGame(page, pgn, plies);
      assert.match(await status(page), new RegExp(`it ended ${result.replaceAll('/', '\\/')}; browse it or Analyse it$`), pgn);
      await page.getByRole('button', { name: 'Analyse', exact: true }).click();
      await waitStatus(page, new RegExp(`\\(the game: ${shown.replace(/[()/]/g, '\\$&')}\\)$`));
      assert.equal(await page.isDisabled('#resume'), true, pgn);
      await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
      const exported = await page.inputValue('#export');
      assert.ok(exported.includes(`[Result "${result}"]`), exported);
      assert.ok(exported.trimEnd().endsWith(` ${result}`), exported);
    }
    assert.deepEqual(page.errors, []);
  });

  const judgements = (page) =>
    page.$$eval('#moves [data-ply]', (list) => list.map((b) => [Number(b.dataset.ply), b.dataset.judgement ?? null]));

  test('a review marks the blunder with the better move, draws the graph, and stays with the game and its PGN', async () => {
    const page = await openPage();
    await loadGame(page, SCHOLAR, 7);
    assert.equal(await page.getAttribute('#review-graph', 'data-state'), '');
    await reviewDone(page, 7);
    await waitStatus(page, /^Review done: 7 plies in [\d.]+ s/);
    // 3... Nf6 lets the queen mate: a blunder, and a move that stops it was better.
    const marks = await judgements(page);
    assert.deepEqual(marks.find(([ply]) => ply === 6), [6, 'blunder']);
    assert.equal(marks.filter(([, j]) => j === 'blunder').length, 1, JSON.stringify(marks));
    await page.locator('#moves [data-ply="6"]').click();
    const note = await page.textContent('#review-note');
    assert.match(note, /^Nf6\?\? is a blunder \(White's win chance \d+ % → 100 %\)\. Better was (\S+): 3\.\.\. \1/);
    const summary = await page.$$eval('#review-summary [data-side]', (rows) => rows.map((r) => r.textContent));
    assert.match(summary[0], /^White: accuracy [\d.]+ %, inaccuracies 0, mistakes 0, blunders 0$/);
    assert.match(summary[1], /^Black: accuracy [\d.]+ %, inaccuracies \d+, mistakes \d+, blunders 1$/);
    // A click on the graph goes to that ply.
    const box = await page.locator('#review-graph').boundingBox();
    await page.mouse.click(box.x + (box.width * 2) / 7, box.y + box.height / 2);
    await waitStatus(page, /^Viewing the position after 1\.\.\. e5 \(ply 2 of 7\)/);
    // The PGN carries every evaluation, the NAG, the opening.
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    const pgn = await page.inputValue('#export');
    assert.equal(pgn.match(/\{ \[%eval [-#\d.]+\] \}/g).length, 7, pgn);
    assert.match(pgn.replace(/\s+/g, ' '), /3\.\.\. Nf6 \$4 \{ \[%eval #1\] \} 4\. Qxf7# \{ \[%eval #0\] \} (1-0|\*)$/);
    assert.match(pgn, /\[ECO "C20"\]\n/);
    assert.match(pgn, /\[Opening "King's Pawn Game: Wayward Queen Attack"\]\n/);
    const back = new Chess();
    back.loadPgn(pgn);
    assert.equal(back.history().length, 7);
    // Kept over a reload.
    await page.reload();
    await page.waitForFunction(() => document.getElementById('review-graph').dataset.state === 'done');
    assert.deepEqual(await judgements(page), marks);
    assert.deepEqual(page.errors, []);
  });

  test('the opening is named by position, for the position viewed and across move orders', async () => {
    const page = await openPage();
    for (const [pgn, plies, eco, name] of [
      ['1. Nf3 d5 2. d4 Nf6 *', 4, 'D02', "Queen's Pawn Game: Symmetrical Variation"],
      ['1. d4 d5 2. Nf3 Nf6 *', 4, 'D02', "Queen's Pawn Game: Symmetrical Variation"],
    ]) {
      await loadGame(page, pgn, plies);
      assert.equal(await page.getAttribute('#opening', 'data-eco'), eco);
      assert.equal(await page.textContent('#opening'), `${eco} ${name}`);
    }
    await page.locator('#moves [data-ply="1"]').click();
    await waitStatus(page, /^Viewing the position after 1\. d4/);
    assert.equal(await page.getAttribute('#opening', 'data-eco'), 'A40');
    assert.equal(await page.getAttribute('#opening', 'title'), "The game: D02 Queen's Pawn Game: Symmetrical Variation");
    await page.getByRole('button', { name: 'First', exact: true }).click();
    await waitStatus(page, /^Viewing the starting position/);
    assert.equal(await page.getAttribute('#opening', 'data-eco'), null);
    assert.equal(await page.textContent('#opening'), '');
  });

  test('a review can be cancelled, the page is used meanwhile, and a forty-move game is timed', async () => {
    const page = await openPage();
    await loadGame(page, FORTY, 80);
    await page.getByRole('button', { name: 'Review', exact: true }).click();
    await page.waitForFunction(() => document.getElementById('review-progress').value >= 3);
    // Browsing goes on while the engine reviews.
    await page.locator('#moves [data-ply="10"]').click();
    await waitStatus(page, /^Viewing the position after 5\.\.\. Qe7 \(ply 10 of 80\)/);
    await page.getByRole('button', { name: 'Cancel review', exact: true }).click();
    await waitStatus(page, /^Review cancelled/);
    assert.notEqual(await page.getAttribute('#review-graph', 'data-state'), 'done');
    assert.equal(await page.isHidden('#review-progress'), true);
    // The whole game, timed.
    await reviewDone(page, 80);
    const status = await page.textContent('#status');
    const marks = (await judgements(page)).filter(([, j]) => j);
    console.log(`       review of a forty-move game: ${status}; ${marks.length} moves marked`);
    for (const [width, height, name] of [[1200, 900, 'review-desktop'], [390, 844, 'review-phone']]) {
      await page.setViewportSize({ width, height });
      await page.locator('#moves [data-ply="40"]').click();
      await waitStatus(page, /^Viewing the position after 20\.\.\. Qe7 \(ply 40 of 80\)/);
      await boardDrawn(page);
      const shot = join(dirname(SHOT), `${name}.png`);
      await page.screenshot({ path: shot, fullPage: true });
      console.log(`       screenshot in ${shot}`);
    }
    assert.deepEqual(page.errors, []);
  });

  // Each side line's own moves, nested ones in turn after the line they leave.
  const sideLines = (page) => page.$$eval('#moves .variation', (list) => list.map((v) =>
    [...v.querySelectorAll(':scope > [data-variation]')].map((b) => b.textContent).join(' ')));

  test('in analysis a move at an earlier ply starts a side line, shown, followed, promoted and deleted, and kept in the PGN', async () => {
    const page = await openPage();
    await loadGame(page, SCHOLAR, 7);
    await page.locator('#moves [data-ply="4"]').click();
    await waitStatus(page, /^Viewing the position after 2\.\.\. Nc6 \(ply 4 of 7\)/);
    await clickMove(page, 'g1', 'f3');
    await waitStatus(page, /^Viewing the side line after 3\. Nf3 \(move 1 of 1\)/);
    await clickMove(page, 'g8', 'f6');
    await waitStatus(page, /^Viewing the side line after 3\.\.\. Nf6 \(move 2 of 2\)/);
    assert.deepEqual(await sideLines(page), ['3. Nf3 Nf6']);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
    assert.equal(await fen(page), replay(['e4', 'e5', 'Qh5', 'Nc6', 'Nf3', 'Nf6']).fen());
    // The side line's moves carry data-variation; a click goes to one.
    await page.locator('#moves [data-variation="0"]').first().click();
    await waitStatus(page, /^Viewing the side line after 3\. Nf3 \(move 1 of 2\)/);
    // The same move again from the main line follows the side line.
    await page.locator('#moves [data-ply="4"]').click();
    await clickMove(page, 'g1', 'f3');
    await waitStatus(page, /^Viewing the side line after 3\. Nf3 \(move 1 of 2\)/);
    assert.equal((await sideLines(page)).length, 1);
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    const pgn = (await page.inputValue('#export')).replace(/\s+/g, ' ');
    assert.match(pgn, / 3\. Bc4 \(3\. Nf3 Nf6\) 3\.\.\. Nf6 4\. Qxf7# 1-0$/);
    // Kept over a reload.
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('#moves [data-variation]').length === 2);
    // Promoted: the side line is the main line, the old moves a side line.
    await page.getByRole('button', { name: 'Promote this side line', exact: true }).click();
    await page.waitForFunction(() => document.querySelectorAll('#moves > button[data-ply]').length === 6);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Qh5', 'Nc6', 'Nf3', 'Nf6']);
    assert.deepEqual(await sideLines(page), ['3. Bc4 Nf6 4. Qxf7#']);
    await page.getByRole('button', { name: 'Delete this side line', exact: true }).click();
    await page.waitForFunction(() => document.querySelectorAll('#moves [data-variation]').length === 0);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Qh5', 'Nc6', 'Nf3', 'Nf6']);
    assert.deepEqual(page.errors, []);
  });

  test('an imported PGN keeps its side lines, comments and NAGs, shown and exported again', async () => {
    const page = await openPage();
    await loadGame(page, '1. e4 e5 {the usual} (1... c5 2. Nf3 (2. c3) d6) 2. Qh5?! Nc6 *', 4);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Qh5', 'Nc6']);
    assert.deepEqual(await sideLines(page), ['1... c5 2. Nf3 2... d6', '2. c3']);
    await page.locator('#moves [data-variation="0"]').nth(1).click();
    await waitStatus(page, /^Viewing the side line after 2\. Nf3 \(move 2 of 3\)/);
    assert.equal(await fen(page), replay(['e4', 'c5', 'Nf3']).fen());
    await page.getByRole('button', { name: 'Copy PGN', exact: true }).click();
    const pgn = (await page.inputValue('#export')).replace(/\s+/g, ' ');
    assert.match(pgn, / 1\. e4 e5 \{ the usual \} \(1\.\.\. c5 2\. Nf3 \(2\. c3\) 2\.\.\. d6\) 2\. Qh5 \$6 Nc6 \*$/);
    assert.deepEqual(page.errors, []);
  });

  test('side lines inside side lines are shown, viewed, stepped through, made, promoted and deleted', async () => {
    const page = await openPage();
    await loadGame(page, '1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Qh5 (2. Nf3 Nc6) Nc6 3. Bc4 Nf6 (3... g6) 4. Qxf7# 1-0', 7);
    assert.deepEqual(await sideLines(page), ['1... c5 2. Nf3 2... d6', '2. c3 d5', '2. Nf3 Nc6', '3... g6']);
    const paths = () => page.$$eval('#moves .variation', (list) => list.map((v) => v.querySelector('[data-variation]').dataset.variation));
    assert.deepEqual(await paths(), ['0', '0.0', '1', '2']);
    const line = (path, move) => page.locator(`#moves [data-variation="${path}"][data-move="${move}"]`);
    await line('0.0', 1).click();
    await waitStatus(page, /^Viewing the side line after 2\. c3 \(move 1 of 2\)/);
    assert.equal(await fen(page), replay(['e4', 'c5', 'c3']).fen());
    assert.equal(await line('0.0', 1).getAttribute('data-ply'), '3');
    // Back out of a nested line to the line it leaves, then to the main line.
    await button(page, 'Previous').click();
    await waitStatus(page, /^Viewing the side line after 1\.\.\. c5 \(move 1 of 3\)/);
    await button(page, 'Previous').click();
    await waitStatus(page, /^Viewing the position after 1\. e4 \(ply 1 of 7\)/);
    // A move off a side line's middle starts a side line inside it.
    await line('0', 2).click();
    await clickMove(page, 'b8', 'c6');
    await waitStatus(page, /^Viewing the side line after 2\.\.\. Nc6 \(move 1 of 1\)/);
    assert.deepEqual(await paths(), ['0', '0.0', '0.1', '1', '2']);
    assert.equal(await fen(page), replay(['e4', 'c5', 'Nf3', 'Nc6']).fen());
    // Promoted inside its line: the moves it replaces, with the side line
    // that leaves them, become a side line of that line.
    await page.locator('#moves [data-promote="0.0"]').click();
    await waitStatus(page, /^Viewing the side line after 2\.\.\. d5 \(move 3 of 3\)/);
    assert.deepEqual(await sideLines(page), ['1... c5 2. c3 2... d5', '2. Nf3 d6', '2... Nc6', '2. Nf3 Nc6', '3... g6']);
    // Promoted to the main line: the side line leaving the old one later is kept in the old one.
    await page.locator('#moves [data-promote="1"]').click();
    await page.waitForFunction(() => document.querySelectorAll('#moves > button[data-ply]').length === 4);
    assert.deepEqual(await moves(page), ['e4', 'e5', 'Nf3', 'Nc6']);
    assert.deepEqual(await sideLines(page), ['1... c5 2. c3 2... d5', '2. Nf3 d6', '2... Nc6', '2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#', '3... g6']);
    await button(page, 'Copy PGN').click();
    assert.ok((await page.inputValue('#export')).replace(/\s+/g, ' ').endsWith(
      ' 1. e4 e5 (1... c5 2. c3 (2. Nf3 d6 (2... Nc6)) 2... d5) 2. Nf3 (2. Qh5 Nc6 3. Bc4 Nf6 (3... g6) 4. Qxf7#) 2... Nc6 *'));
    await page.locator('#moves [data-remove="1.0"]').click();
    await page.waitForFunction(() => !document.querySelector('#moves [data-variation="1.0"]'));
    assert.deepEqual(await sideLines(page), ['1... c5 2. c3 2... d5', '2. Nf3 d6', '2... Nc6', '2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#']);
    assert.deepEqual(page.errors, []);
  });

  test('the bench in the browser and under Node keeps its node signature', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(base + 'speed.html');
    await page.waitForFunction(() => /^bench/.test(document.getElementById('result').textContent), null, { timeout: 600_000 });
    const browserLine = await page.textContent('#result');
    assert.ok(browserLine.startsWith(`bench: ${benchCount('bench')} nodes `), browserLine);
    const tool = join(WASM, 'tarvik-tool-node.cjs');
    const node = spawnSync(process.execPath, [tool, 'bench'], { encoding: 'utf8', timeout: 600_000 });
    assert.equal(node.status, 0, node.stderr);
    const nodeLine = node.stdout.trim().split('\n').at(-1);
    assert.ok(nodeLine.startsWith(`bench: ${benchCount('bench')} nodes `), nodeLine);
    console.log(`       chromium: ${browserLine}\n       node:     ${nodeLine}`);
  });
});

