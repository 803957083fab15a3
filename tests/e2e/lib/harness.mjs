// What the end-to-end tests need around Node's own runner (node:test): the
// engines a test started are killed when it ends, whatever its outcome; a
// file that cannot run on this machine exits with SKIP, the status that CTest
// reports as skipped (node:test can skip a test, not tell CTest that a whole
// file did not run). Files written as `test(name, fn)` ... `await run()` keep
// working: `run` hands their cases to node:test and ends the process.
import { afterEach, test as nodeTest } from 'node:test';
import { killAll } from './engine.mjs';

afterEach(killAll);

export const SKIP = 77;

// The cases of a file in that style, handed to node:test when the file
// calls run(): its set-up after the calls to `test` (a browser, a server)
// is done by then.
const cases = [];

export function test(name, fn) {
  cases.push({ name, fn });
}

// Runs the cases on node:test, one after another, and ends the process with
// the exit status that node:test has set, as files of this style always
// ended: their 'exit' handlers stop what they started (a server).
export async function run() {
  await Promise.allSettled(cases.map(({ name, fn }) => nodeTest(name, fn)));
  await new Promise((resolve) => setImmediate(resolve));
  process.exit();
}
