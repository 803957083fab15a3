// Gathers the page into one folder of static files: the page's own files, the
// engine's worker script and module, and the board and rules libraries from
// node_modules. Usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const [wasmDir, out] = process.argv.slice(2);
if (!wasmDir || !out) {
  console.error('usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR');
  process.exit(2);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
for (const f of ['index.html', 'style.css', 'app.js', 'engine.js', 'speed.html', 'speed.js']) {
  cpSync(join(here, f), join(out, f));
}
for (const f of ['tarvik.js', 'tarvik.wasm', 'tarvik-tool.js', 'tarvik-tool.wasm']) {
  cpSync(join(wasmDir, f), join(out, f));
}

// The bench positions, for the speed page's run of the engine itself.
const bench = readFileSync(join(root, 'src/search/bench.cpp'), 'utf8');
const table = bench.slice(bench.indexOf('BENCH_POSITIONS['), bench.indexOf('};', bench.indexOf('BENCH_POSITIONS[')));
const fens = [...table.matchAll(/"([^"]+)"/g)].map((m) => m[1]);
if (fens.length === 0) {
  console.error('web/build.mjs: no bench positions found in src/search/bench.cpp');
  process.exit(1);
}
writeFileSync(join(out, 'bench-positions.txt'), fens.join('\n') + '\n');

const modules = join(root, 'node_modules');
cpSync(join(modules, 'chess.js/dist/esm/chess.js'), join(out, 'vendor/chess.js/chess.js'));
cpSync(join(modules, 'chess.js/LICENSE'), join(out, 'vendor/chess.js/LICENSE'));
const board = join(out, 'vendor/cm-chessboard');
for (const part of ['src', 'assets', 'LICENSE']) cpSync(join(modules, 'cm-chessboard', part), join(board, part), { recursive: true });

// The board marks its pieces with the square's name too; renamed, so that
// data-square names exactly one element per square (the square itself).
const view = join(board, 'src/view/ChessboardView.js');
let text = readFileSync(view, 'utf8');
for (const [from, to] of [
  ['pieceGroup.setAttribute("data-square", square)', 'pieceGroup.setAttribute("data-piece-square", square)'],
  ["g[data-square='${square}']", "g[data-piece-square='${square}']"],
]) {
  if (text.split(from).length !== 2) {
    console.error(`web/build.mjs: ${view} no longer holds ${from} once; check the board's new version`);
    process.exit(1);
  }
  text = text.replace(from, to);
}
writeFileSync(view, text);
console.log(`page built in ${out}`);
