#!/usr/bin/env node
// How much of its clock each engine used, from XBoard debug files
// (bench/../shared/tools/xboard-match --debug FILE): per engine the number of
// moves, the mean and longest think (from the last line XBoard sent it to its
// move), the mean share of the clock left that a move took, and the least
// clock left after a move.
//   node bench/move-times.mjs DEBUG.log [DEBUG.log ...]
import fs from 'node:fs';

const LINE = /^(\d+) ([<>])(first|second) ?: (.*)$/;

const engines = {};
for (const file of process.argv.slice(2)) {
  const state = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = LINE.exec(line);
    if (!m) continue;
    const [, stamp, dir, who, text] = m;
    const t = Number(stamp);
    const s = (state[who] ??= { sent: null, clock: null, base: null });
    const e = (engines[who] ??= { name: who, moves: 0, total: 0, longest: 0, share: 0, least: Infinity });
    if (dir === '>') {
      s.sent = t;
      let v;
      if ((v = /^level \d+ (\d+)(?::(\d+))? /.exec(text))) s.base = (Number(v[1]) * 60 + Number(v[2] ?? 0)) * 1000;
      if ((v = /^st (\d+)/.exec(text))) s.base = Number(v[1]) * 1000;
      if (/^new$/.test(text)) s.clock = s.base;
      if ((v = /^time (-?\d+)/.exec(text))) s.clock = Number(v[1]) * 10;
    } else {
      let v;
      if ((v = /^feature .*myname="([^"]+)"/.exec(text))) e.name = v[1];
      if ((v = /^id name (.+)/.exec(text))) e.name = v[1];
      if (/^move \S+/.test(text) && s.sent !== null) {
        const think = t - s.sent;
        e.moves++;
        e.total += think;
        e.longest = Math.max(e.longest, think);
        if (s.clock > 0) {
          e.share += think / s.clock;
          e.least = Math.min(e.least, s.clock - think);
        }
        s.sent = null;
      }
    }
  }
}
for (const e of Object.values(engines)) {
  if (!e.moves) continue;
  console.log(
    `${e.name}: ${e.moves} moves, mean ${(e.total / e.moves).toFixed(0)} ms, longest ${e.longest} ms, ` +
      `mean share of the clock left ${((100 * e.share) / e.moves).toFixed(2)} %, least left after a move ${e.least} ms`,
  );
}
