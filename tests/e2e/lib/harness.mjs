// What the end-to-end tests need around Node's own runner (node:test): the
// engines a test started are killed when it ends, whatever its outcome; a
// file that cannot run on this machine exits with SKIP, the status that CTest
// reports as skipped (node:test can skip a test, not tell CTest that a whole
// file did not run). Files written as `test(name, fn)` ... `await run()` keep
// working: `test` is node:test's, and `run` ends the process after them.
import { afterEach, test as nodeTest } from 'node:test';
import { killAll } from './engine.mjs';

afterEach(killAll);

export const SKIP = 77;

const registered = [];

export function test(name, fn) {
  const done = nodeTest(name, fn);
  registered.push(done);
  return done;
}

// Ends the process once every test registered through `test` has ended,
// with the exit status that node:test has set, as files of this style
// always ended: their 'exit' handlers stop what they started (a server).
export async function run() {
  await Promise.allSettled(registered);
  await new Promise((resolve) => setImmediate(resolve));
  process.exit();
}
