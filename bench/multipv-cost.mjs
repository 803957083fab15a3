#!/usr/bin/env node
// What MultiPV costs: the nodes of a search to depth D with K lines against
// the single line's, each search in a fresh process (so the counts do not
// depend on the load), on seven positions; with two builds or more, a table
// for each (before and after a change). Each BUILD is a folder with tarvik
// and tarvik-tool: the single line's count is the tool's (the engine's last
// info line comes before the iteration's scan ends), the lines' the engine's
// (its numbered lines come once the iteration is whole). --lines prints the
// last depth's lines. --fens FILE searches the FENs of FILE, one a line,
// instead (bench/multipv-positions.txt: twenty from the opening list). Each
// table ends with the ratios' geometric mean and greatest, also against
// the single line's last info line, which leaves out the end of its scan.
//   node bench/multipv-cost.mjs [--depth D] [--lines] [--fens FILE] BUILD [BUILD ...]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

let positions = [
  ['start', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'],
  ['QGD', 'r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8'],
  ['Italian', 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4'],
  ['middlegame', '2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/2PBPN2/PP1N1PPP/R2Q1RK1 w - - 0 12'],
  ['Kiwipete', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'],
  ['rook ending', '8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40'],
  ['Italian 10', 'r2q1rk1/bpp2ppp/p1npbn2/4p3/4P3/1BPP1N2/PP1N1PPP/R1BQR1K1 w - - 4 10'],
];
const LINES = [1, 3, 5];

const args = process.argv.slice(2);
let depth = 8;
let showLines = false;
const builds = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--depth') depth = Number(args[++i]);
  else if (args[i] === '--lines') showLines = true;
  else if (args[i] === '--fens') {
    positions = fs.readFileSync(args[++i], 'utf8').trim().split('\n').map((fen, k) => [`${k + 1}`, fen]);
  }
  else builds.push(path.resolve(args[i]));
}
if (builds.length === 0 || !(depth > 0)) {
  console.error('usage: node bench/multipv-cost.mjs [--depth D] [--lines] [--fens FILE] BUILD [BUILD ...]');
  process.exit(2);
}

// The single line's whole count, from the tool's search.
function singleLine(build, fen) {
  const out = execFileSync(path.join(build, 'tarvik-tool'), ['search', '--depth', String(depth), fen], {
    encoding: 'utf8',
  });
  return Number(/^searched (\d+) nodes/m.exec(out)[1]);
}

// One search in a fresh process: the total nodes of its last info line with
// counters, and the last depth's lines by number.
function search(engine, fen, lines) {
  return new Promise((resolve, reject) => {
    const child = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let buffer = '';
    let nodes = null;
    const shown = new Map();
    child.on('error', reject);
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, end).trim();
        buffer = buffer.slice(end + 1);
        const n = / nodes (\d+)/.exec(line);
        if (n) nodes = Number(n[1]);
        const pv = /^info depth (\d+)(?: multipv (\d+))? score (\S+ -?\d+).* pv (.*)$/.exec(line);
        if (pv && Number(pv[1]) === depth) shown.set(Number(pv[2] ?? 1), `${pv[3]}  ${pv[4]}`);
        if (line.startsWith('bestmove')) {
          child.stdin.end('quit\n');
          resolve({ nodes, shown });
        }
      }
    });
    child.stdin.write(
      `uci\nsetoption name MultiPV value ${lines}\nisready\nposition fen ${fen}\ngo depth ${depth}\n`,
    );
  });
}

for (const build of builds) {
  const engine = path.join(build, 'tarvik');
  console.log(`${build}, depth ${depth}: nodes, and K lines' nodes over one line's`);
  console.log(['position', ...LINES.map((k) => `K=${k}`), ...LINES.slice(1).map((k) => `x${k}`)]
    .map((s) => s.padStart(10)).join(''));
  // log ratios: by the single line's whole count, then by its last info line's
  const logs = { whole: LINES.slice(1).map(() => []), info: LINES.slice(1).map(() => []) };
  for (const [name, fen] of positions) {
    const results = [];
    for (const k of LINES) results.push(await search(engine, fen, k));
    const shownCount = results[0].nodes;
    results[0].nodes = singleLine(build, fen);
    const one = results[0].nodes;
    results.slice(1).forEach((r, i) => {
      logs.whole[i].push(Math.log(r.nodes / one));
      logs.info[i].push(Math.log(r.nodes / shownCount));
    });
    console.log([name, ...results.map((r) => r.nodes), ...results.slice(1).map((r) => (r.nodes / one).toFixed(2))]
      .map((s) => String(s).padStart(11)).join(''));
    if (showLines) {
      results.forEach((r, i) => {
        for (const [number, text] of [...r.shown].sort((a, b) => a[0] - b[0])) {
          console.log(`    K=${LINES[i]} ${number}: ${text}`);
        }
      });
    }
  }
  const mean = (a) => Math.exp(a.reduce((x, y) => x + y, 0) / a.length).toFixed(2);
  const most = (a) => Math.exp(Math.max(...a)).toFixed(2);
  for (const [by, ratios] of [['whole count', logs.whole], ['last info line', logs.info]]) {
    const parts = ratios.map((a, i) => `x${LINES[i + 1]} mean ${mean(a)} most ${most(a)}`);
    console.log(`  over the single line's ${by}: ${parts.join(', ')}`);
  }
}
