// What the end-to-end tests need around Node's own runner (node:test): the
// engines a test started are killed when it ends, whatever its outcome; a
// file that cannot run on this machine exits with SKIP, the status that CTest
// reports as skipped (node:test can skip a test, not tell CTest that a whole
// file did not run).
import { afterEach } from 'node:test';
import { killAll } from './engine.mjs';

afterEach(killAll);

export const SKIP = 77;
