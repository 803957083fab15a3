// What the end-to-end tests need around Node's own runner (node:test): the
// engines a test started are killed when it ends, whatever its outcome; a
// file that cannot run on this machine exits with SKIP, the status that CTest
// reports as skipped (node:test can skip a test, not tell CTest that a whole
// file did not run). Files written as `test(name, fn)` ... `await run()` keep
// working: `test` is node:test's, and `run` waits for the tests registered.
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

// Resolves once every test registered through `test` has ended; node:test
// sets the exit status.
export async function run() {
  await Promise.allSettled(registered);
}
