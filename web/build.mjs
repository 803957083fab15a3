// Gathers the page into one folder of static files: the page's own modules,
// the engine's two worker builds, the tool for the speed page, and the board
// and rules libraries from node_modules, copied as they are.
// Usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { buildTable } from './openings.js';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const [wasmDir, out] = process.argv.slice(2);
if (!wasmDir || !out) {
  console.error('usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR');
  process.exit(2);
}

const PAGE = ['index.html', 'style.css', 'app.js', 'flow.js', 'searches.js', 'view.js', 'controls.js', 'messages.js',
  'transfer.js', 'pgn.js', 'game.js', 'clocks.js', 'board.js', 'engine.js', 'analysis.js',
  'levels.js', 'refusals.js', 'sounds.js', 'speed.html', 'speed.js', 'review.js', 'review-core.js',
  'openings.js', 'variations.js', 'lines.js', 'rules.js', 'preferences.js'];
const WASM = ['tarvik.js', 'tarvik.wasm', 'tarvik-jspi.js', 'tarvik-jspi.wasm', 'tarvik-tool.js', 'tarvik-tool.wasm'];

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
for (const f of PAGE) cpSync(join(here, f), join(out, f));
for (const f of WASM) cpSync(join(wasmDir, f), join(out, f));

// The bench positions, for the speed page's run of the engine itself: the
// tool lists them (its Node build, made beside the others).
const tool = spawnSync(process.execPath, [join(wasmDir, 'tarvik-tool-node.cjs'), 'bench-positions'], { encoding: 'utf8' });
const fens = tool.status === 0 ? tool.stdout.split('\n').filter(Boolean) : [];
if (fens.length === 0) {
  console.error(`web/build.mjs: tarvik-tool bench-positions gave no positions (status ${tool.status}) ${tool.stderr ?? ''}`);
  process.exit(1);
}
writeFileSync(join(out, 'bench-positions.txt'), fens.join('\n') + '\n');

// The win-chance model as it is, and the opening list as a table by position.
cpSync(join(root, 'data/review.json'), join(out, 'review.json'));
const lists = ['a', 'b', 'c', 'd', 'e'].map((l) => readFileSync(join(root, `data/openings/${l}.tsv`), 'utf8'));
writeFileSync(join(out, 'openings.json'), JSON.stringify(buildTable(lists, Chess)));

const modules = join(root, 'node_modules');
cpSync(join(modules, 'chess.js/dist/esm/chess.js'), join(out, 'vendor/chess.js/chess.js'));
cpSync(join(modules, 'chess.js/LICENSE'), join(out, 'vendor/chess.js/LICENSE'));
const board = join(out, 'vendor/cm-chessboard');
for (const part of ['src', 'assets', 'LICENSE']) cpSync(join(modules, 'cm-chessboard', part), join(board, part), { recursive: true });
console.log(`page built in ${out}`);
