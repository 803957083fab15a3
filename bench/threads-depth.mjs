// Time to depth with 1 and more search threads, side by side:
//   node bench/threads-depth.mjs ENGINE [DEPTH] [THREADS ...] [--positions N]
// Each thread count searches each bench position (tarvik-tool bench-positions,
// the first N) from empty tables to DEPTH over UCI (go depth), on the wall
// clock from the go to its bestmove; prints the seconds per thread count,
// and the speed-up against the first count. Run the counts in one go: the
// machine's load moves.
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';

const args = process.argv.slice(2);
const at = args.indexOf('--positions');
const positionCount = at >= 0 ? Number(args.splice(at, 2)[1]) : Infinity;
const [given, depth = '12', ...counts] = args;
const engine = path.resolve(given);
const threads = counts.length ? counts.map(Number) : [1, 2, 4, 8];
const tool = path.join(path.dirname(engine), 'tarvik-tool');
const fens = execFileSync(tool, ['bench-positions'], { encoding: 'utf8' })
  .split('\n')
  .filter((l) => l.includes('/'))
  .slice(0, positionCount);

// One engine at `t` threads over every position: the seconds of each.
function run(t) {
  return new Promise((resolve, reject) => {
    const p = spawn(engine, [], { cwd: process.env.TMPDIR ?? '/tmp' });
    const seconds = [];
    let nodes = 0;
    let buf = '';
    let i = -1;
    let start = 0;
    let last = 0;
    const next = () => {
      if (++i === fens.length) {
        p.stdin.write('quit\n');
        return resolve({ seconds, nodes });
      }
      p.stdin.write(`ucinewgame\nposition fen ${fens[i]}\nisready\n`);
    };
    p.on('error', reject);
    p.stdout.on('data', (d) => {
      buf += d;
      for (let k; (k = buf.indexOf('\n')) >= 0; ) {
        const line = buf.slice(0, k);
        buf = buf.slice(k + 1);
        if (line === 'uciok') {
          p.stdin.write(`setoption name Threads value ${t}\nsetoption name Hash value ${process.env.HASH ?? 32}\n`);
          next();
        } else if (line === 'readyok') {
          start = performance.now();
          p.stdin.write(`go depth ${depth}\n`);
        } else if (line.startsWith('info depth') && line.includes(' nodes ')) {
          last = Number(line.match(/ nodes (\d+)/)[1]);
        } else if (line.startsWith('bestmove')) {
          nodes += last;
          seconds.push((performance.now() - start) / 1000);
          next();
        }
      }
    });
    p.stdin.write('uci\n');
  });
}

const totals = [];
for (const t of threads) {
  const { seconds, nodes } = await run(t);
  const total = seconds.reduce((a, b) => a + b, 0);
  totals.push(total);
  console.log(
    `threads ${t}: ${total.toFixed(2)} s to depth ${depth} over ${seconds.length} positions, ` +
      `speed-up ${(totals[0] / total).toFixed(2)}, ${nodes} nodes of all threads, ${Math.round(nodes / total)} nps`,
  );
}
