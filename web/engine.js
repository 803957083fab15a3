// The engine in its Web Worker, spoken to in UCI. Searches are kept in the
// order they were started: every info line belongs to the oldest search that
// has not yet answered with its bestmove.

// Which build this browser runs: the one through JavaScript Promise
// Integration where the browser has it, the Asyncify one elsewhere (or the
// one the address asks for, ?build=asyncify or ?build=jspi).
export function engineBuild() {
  const asked = new URLSearchParams(globalThis.location?.search ?? '').get('build');
  if (asked === 'asyncify' || asked === 'jspi') return asked;
  return typeof WebAssembly === 'object' && 'Suspending' in WebAssembly && 'promising' in WebAssembly
    ? 'jspi' : 'asyncify';
}

export const ENGINE_SCRIPTS = { jspi: 'tarvik-jspi.js', asyncify: 'tarvik.js' };

export class Engine {
  constructor(url = ENGINE_SCRIPTS[engineBuild()]) {
    this.url = url;
    this.options = {}; // name -> {type, min, max, default}, as the engine declared them
    this.values = {}; // name -> the value last sent
    this.worker = new Worker(url);
    this.waiters = []; // {test, resolve}, tried against each line in turn
    this.searches = []; // {onInfo, resolve}
    this.listeners = [];
    this.sent = []; // the last lines sent, for the page's tests
    this.ended = null; // the exit status once the engine's program has ended
    this.onEnd = () => {};
    this.whenEnded = new Promise((resolve) => (this.resolveEnded = resolve));
    this.worker.onmessage = (event) => {
      if (typeof event.data === 'object') {
        this.ended = event.data.exit;
        this.resolveEnded(this.ended);
        this.onEnd(this.ended);
      } else {
        this.receive(event.data);
      }
    };
    this.worker.onerror = (event) => this.receive(`info string worker error: ${event.message}`);
  }

  send(line) {
    this.sent.push(line);
    if (this.sent.length > 2000) this.sent.shift();
    this.worker.postMessage(line);
  }

  receive(line) {
    for (const listener of this.listeners) listener(line);
    const waiter = this.waiters.find((w) => w.test(line));
    if (waiter) {
      this.waiters.splice(this.waiters.indexOf(waiter), 1);
      waiter.resolve(line);
    }
    if (this.searches.length === 0) return;
    if (line.startsWith('bestmove')) {
      this.searches.shift().resolve(line.split(/\s+/)[1]);
    } else if (line.startsWith('info')) {
      this.searches[0].onInfo(line);
    }
  }

  // The next line for which `test` holds.
  next(test) {
    return new Promise((resolve) => this.waiters.push({ test, resolve }));
  }

  async start() {
    const declare = (line) => {
      const m = line.match(/^option name (.+?) type (\w+)(.*)$/);
      if (!m) return;
      const option = { type: m[2] };
      for (const [, key, value] of m[3].matchAll(/\b(default|min|max) (\S*)/g)) option[key] = value;
      this.options[m[1]] = option;
    };
    this.listeners.push(declare);
    const ok = this.next((line) => line === 'uciok');
    this.send('uci');
    // Throws when the engine's program ends (or never loads) before its uciok.
    const ended = await Promise.race([ok.then(() => null), this.whenEnded.then((status) => ({ status }))]);
    if (ended) throw new Error(`the engine ended before uciok (${ended.status})`);
    this.listeners.splice(this.listeners.indexOf(declare), 1);
    await this.ready();
  }

  stopWorker() {
    this.worker.terminate();
  }

  has(name) {
    return name in this.options;
  }

  // Sets an option the engine declared, only when its value changes; call it
  // between searches. False for an option the engine does not have.
  setOption(name, value) {
    if (!this.has(name)) return false;
    const text = String(value);
    if (this.values[name] !== text) {
      this.values[name] = text;
      this.send(`setoption name ${name} value ${text}`);
    }
    return true;
  }

  // Resolves once the engine has answered everything sent before.
  async ready() {
    const ok = this.next((line) => line === 'readyok');
    this.send('isready');
    await ok;
  }

  get searching() {
    return this.searches.length > 0;
  }

  // Sends the position and the go command; resolves to the bestmove's move.
  search(position, go, onInfo) {
    const done = new Promise((resolve) => this.searches.push({ onInfo, resolve }));
    this.send(position);
    this.send(go);
    return done;
  }

  // Ends every running search; resolves when the last has answered.
  async stop() {
    if (!this.searching) return;
    const last = this.searches[this.searches.length - 1];
    const done = new Promise((resolve) => {
      const inner = last.resolve;
      last.resolve = (move) => {
        inner(move);
        resolve();
      };
    });
    this.send('stop');
    await done;
  }

  // Sets a position up alone: resolves to the engine's refusal line, or null.
  async tryPosition(position) {
    await this.stop();
    const lines = [];
    const listener = (line) => {
      if (line.startsWith('info string')) lines.push(line.slice('info string '.length));
    };
    this.listeners.push(listener);
    this.send(position);
    await this.ready();
    this.listeners.splice(this.listeners.indexOf(listener), 1);
    return lines.find((l) => l.startsWith('malformed FEN') || l.startsWith('illegal move')) ?? null;
  }
}

// The fields of an info line with a score and a line.
export function parseInfo(line) {
  const words = line.split(/\s+/);
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'depth' || w === 'nodes' || w === 'nps' || w === 'time' || w === 'seldepth' || w === 'multipv') {
      info[w] = Number(words[++i]);
    } else if (w === 'score') {
      info.score = { kind: words[++i], value: Number(words[++i]) };
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (w === 'string') {
      info.string = words.slice(i + 1).join(' ');
      break;
    }
  }
  return info;
}
