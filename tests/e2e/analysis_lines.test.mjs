// The analysis runs the mate solver first; what think then shows must be what
// a search of the position alone shows: the same iterations, scores and lines.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { startTarvik } from './lib/engine.mjs';
import { test } from 'node:test';
import './lib/harness.mjs';

const FEN = 'r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8';
const DEPTH = 5;

// Thinking lines without the time and node fields, which differ from run to
// run; take-over lines ("ITERATION MOVE SCORE") stay whole.
function comparable(lines) {
  return lines.map((line) => {
    const m = /^(\d+) (-?\d+) \d+ \d+ (.*)$/.exec(line);
    return m ? `${m[1]} ${m[2]} ${m[3]}` : line;
  });
}

function iterationOf(line) {
  return Number(line.split(' ')[0]);
}

test('analysis after the mate solver shows the lines of a plain search', async () => {
  const e = await startTarvik();
  e.send('force');
  e.send(`setboard ${FEN}`);
  e.send('analyze');
  // The solver reports each finished depth with a "depth=" line and nothing
  // else; think's lines follow the last of them.
  const done = new RegExp(`\\n${DEPTH + 1} -?\\d+ \\d+ \\d+ `);
  const m = await e.expect(done, 120000);
  e.send('exit');
  e.send('quit');
  await e.waitExit(10000);
  const lines = m.before.split('\n');
  const last = lines.findLastIndex((l) => l.startsWith('depth='));
  assert.ok(last >= 0, 'the solver ran first');
  // A GUI would show a thinking line of the solver's as a line of the analysis.
  assert.deepEqual(lines.slice(0, last).filter((l) => /^\d+ /.test(l)), [], 'the solver shows its counters only');
  const analysed = lines.slice(last + 1).filter((l) => l !== '' && iterationOf(l) <= DEPTH);

  const tool = spawnSync(process.env.TARVIK_TOOL, ['search', '--depth', String(DEPTH), FEN], {
    encoding: 'utf8',
  });
  assert.equal(tool.status, 0, tool.stdout);
  const searched = tool.stdout.split('\n').filter((l) => /^\d+ /.test(l));
  assert.ok(searched.length >= DEPTH, tool.stdout);
  assert.deepEqual(comparable(analysed), comparable(searched));
});
