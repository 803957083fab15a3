// The bench's node counts from bench/signature.txt, the one place they are
// written: `benchCount('bench')` is the signature of `tarvik bench`.
import fs from 'node:fs';

const FILE = new URL('../../../bench/signature.txt', import.meta.url);

export function benchCount(name) {
  for (const line of fs.readFileSync(FILE, 'utf8').split('\n')) {
    const [key, value, ...rest] = line.trim().split(/\s+/);
    if (key === name && /^\d+$/.test(value ?? '') && rest.length === 0) return Number(value);
  }
  throw new Error(`no count "${name}" in ${FILE.pathname}`);
}
