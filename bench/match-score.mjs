#!/usr/bin/env node
// Adds up the summaries of xboard-match runs (their "score W-L-D ... time T"
// lines, from the first engine's view) and prints the total with the Elo
// difference and its 95 % interval.
//   node bench/match-score.mjs OUT.txt [OUT.txt ...]
import fs from 'node:fs';

let w = 0, l = 0, d = 0, time = 0, games = 0;
for (const file of process.argv.slice(2)) {
  for (const m of fs.readFileSync(file, 'utf8').matchAll(/^score (\d+)-(\d+)-(\d+)\s+games (\d+)\/\d+.*?\btime (\d+)/gm)) {
    w += Number(m[1]);
    l += Number(m[2]);
    d += Number(m[3]);
    games += Number(m[4]);
    time += Number(m[5]);
  }
}
const n = w + l + d;
const s = (w + d / 2) / n;
const se = Math.sqrt((w * (1 - s) ** 2 + l * s ** 2 + d * (0.5 - s) ** 2) / n / n);
const elo = (x) => (-400 * Math.log10(1 / Math.min(Math.max(x, 0.001), 0.999) - 1)).toFixed(0);
console.log(
  `+${w} -${l} =${d} of ${n} (${games} played), score ${(100 * s).toFixed(1)} %, ` +
    `Elo ${elo(s)} [${elo(s - 1.96 * se)}, ${elo(s + 1.96 * se)}], games lost or won on time ${time}`,
);
