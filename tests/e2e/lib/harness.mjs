// A minimal test runner: named cases run one after another, each failure is
// printed with its reason, and the process exits non-zero if any case failed.
import { killAll } from './engine.mjs';

const cases = [];

export function test(name, fn) {
  cases.push({ name, fn });
}

export const SKIP = 77; // the exit status that CTest reports as skipped

export async function run() {
  let failed = 0;
  for (const { name, fn } of cases) {
    const start = Date.now();
    try {
      await fn();
      console.log(`ok     ${name} (${Date.now() - start} ms)`);
    } catch (err) {
      failed++;
      console.log(`FAILED ${name}\n${err?.stack ?? err}`);
    } finally {
      killAll();
    }
  }
  console.log(`${cases.length - failed} of ${cases.length} passed`);
  process.exit(failed ? 1 : 0);
}
