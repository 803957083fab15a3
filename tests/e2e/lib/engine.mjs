// A chess engine child process driven over pipes, as a GUI drives it. Every
// wait has a timeout, so a silent or hung engine fails the test instead of
// stalling it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The binaries under test, TARVIK and TARVIK_TOOL. Every engine runs in a
// temporary folder, so a relative path is taken from the folder the tests
// start in; one that names no file stops the test file at once.
function binary(name) {
  const given = process.env[name];
  if (!given) return undefined;
  const full = path.resolve(given);
  if (!fs.existsSync(full)) {
    console.error(`${name}=${given}: there is no such file (make release builds it)`);
    process.exit(1);
  }
  process.env[name] = full;
  return full;
}

export const TARVIK = binary('TARVIK');
binary('TARVIK_TOOL');

const running = new Set();

// The default ceiling of every wait: long enough for a sanitizer build on a
// busy machine, it only keeps a hung engine from stalling a test.
const CEILING = 30000;

// Kills every engine that is still running (the harness calls it after each test).
export function killAll() {
  for (const e of running) e.kill();
  running.clear();
}

export function tempDir(prefix = 'tarvik-e2e-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export class Engine {
  // `command` is the program; `cwd` its working directory; `spawnOptions`
  // more options of child_process.spawn (env, uid, gid).
  constructor(command, { cwd, args = [], name = path.basename(command), spawnOptions = {} } = {}) {
    this.name = name;
    this.cwd = cwd;
    this.text = '';
    this.cursor = 0;
    this.exitCode = undefined;
    this.waiters = new Set();
    this.proc = spawn(command, args, { cwd, ...spawnOptions, stdio: ['pipe', 'pipe', 'pipe'] });
    running.add(this);
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.text += chunk;
      this.wake();
    });
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr ?? '') + chunk;
    });
    this.proc.stdin.on('error', () => {}); // writes after the engine ended
    this.exited = new Promise((resolve) => {
      this.proc.on('exit', (code, signal) => {
        this.exitCode = code ?? signal;
        running.delete(this);
        this.wake();
        resolve(this.exitCode);
      });
    });
  }

  wake() {
    for (const w of this.waiters) w();
  }

  // Resolves at the next output or exit, or after `ms`.
  nextEvent(ms) {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.waiters.delete(done);
        resolve();
      };
      const timer = setTimeout(done, ms);
      this.waiters.add(done);
    });
  }

  send(line) {
    if (this.exitCode === undefined) this.proc.stdin.write(line + '\n');
  }

  closeInput() {
    this.proc.stdin.end();
  }

  kill() {
    if (this.exitCode === undefined) this.proc.kill('SIGKILL');
  }

  // Waits for `pattern` (a string or a RegExp) in the output after the cursor
  // and moves the cursor past it. Returns the match (for a string, [string]).
  // Fails after `ms` milliseconds, or when the engine ends first.
  async expect(pattern, ms = CEILING) {
    const deadline = Date.now() + ms;
    for (;;) {
      const rest = this.text.slice(this.cursor);
      let match = null;
      if (typeof pattern === 'string') {
        const at = rest.indexOf(pattern);
        if (at >= 0) {
          match = [pattern];
          match.index = at;
        }
      } else {
        match = new RegExp(pattern.source, pattern.flags.replace('g', '')).exec(rest);
      }
      if (match) {
        match.before = rest.slice(0, match.index);
        this.cursor += match.index + match[0].length;
        return match;
      }
      const left = deadline - Date.now();
      if (this.exitCode !== undefined || left <= 0) {
        const why = this.exitCode !== undefined ? `ended with ${this.exitCode}` : `timed out after ${ms} ms`;
        throw new Error(`${this.name}: ${why} waiting for ${pattern}; output after the cursor:\n${rest.slice(-2000)}`);
      }
      await this.nextEvent(left);
    }
  }

  // Output that arrives within `ms` after the cursor (the cursor moves past it).
  async collect(ms) {
    await new Promise((r) => setTimeout(r, ms));
    const rest = this.text.slice(this.cursor);
    this.cursor = this.text.length;
    return rest;
  }

  // A ping round trip: everything the engine printed before its pong.
  async sync(n, ms = CEILING) {
    this.send(`ping ${n}`);
    return (await this.expect(`pong ${n}\n`, ms)).before;
  }

  // Resolves once the engine sleeps in a read of its input (Linux's
  // /proc), that is, once it has finished the pass after its last line: a
  // file changed now is seen first by the handling of the next line.
  async waitForRead(ms = CEILING) {
    const deadline = Date.now() + ms;
    const pid = this.proc.pid;
    for (;;) {
      let waiting = false;
      try {
        const state = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1][0];
        const wchan = fs.readFileSync(`/proc/${pid}/wchan`, 'utf8');
        waiting = state === 'S' && /read/.test(wchan); // a pipe's or a socket's read
      } catch {
        waiting = false;
      }
      if (waiting) return;
      if (this.exitCode !== undefined || Date.now() > deadline) {
        throw new Error(`${this.name}: not waiting for input within ${ms} ms`);
      }
      await new Promise((r) => setTimeout(r, 5));
    }
  }

  // The processor time the engine has used so far, in milliseconds (Linux's
  // /proc, at 100 ticks a second): what its search limits count, which a busy
  // machine keeps apart from the wall clock.
  cpuMs() {
    const fields = fs.readFileSync(`/proc/${this.proc.pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) * 10; // utime + stime
  }

  async waitExit(ms = CEILING) {
    let timer;
    const ceiling = new Promise((resolve) => (timer = setTimeout(() => resolve('timeout'), ms)));
    const code = await Promise.race([this.exited, ceiling]);
    clearTimeout(timer);
    if (code === 'timeout') throw new Error(`${this.name} did not end within ${ms} ms`);
    return code;
  }
}

// Starts TARVIK in `cwd` (a fresh temporary directory by default) and waits for its prompt.
export async function startTarvik({ cwd = tempDir(), name = 'tarvik', spawnOptions } = {}) {
  if (!TARVIK) {
    console.error('TARVIK is not set to the engine binary (build/release/tarvik after make release)');
    process.exit(1);
  }
  const e = new Engine(TARVIK, { cwd, name, spawnOptions });
  await e.expect('\n> ', CEILING);
  return e;
}

export function journal(engine) {
  return fs.readFileSync(path.join(engine.cwd, 'game.txt'), 'utf8');
}
