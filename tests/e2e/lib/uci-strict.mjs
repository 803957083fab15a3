// A strict UCI client: every line the engine prints after "uci" must follow
// the protocol's grammar, and every move it names (pv, currmove, bestmove,
// ponder) must be legal where it stands, by chess.js. The client follows the
// lines it sends (position, go, stop, ponderhit, isready) to know the
// position of each search and when a bestmove may come. A fault is kept and
// fails the next wait, with the line that showed it.
import { Chess } from 'chess.js';
import { startTarvik } from './engine.mjs';
import { UciPlayer } from './referee.mjs';

const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const INT = /^-?\d+$/;
const CARD = /^\d+$/;

// Counters of an info line, with the smallest value each may take.
const COUNTERS = {
  depth: 0,
  seldepth: 0,
  time: 0,
  nodes: 0,
  nps: 0,
  multipv: 1,
  currmovenumber: 1,
  hashfull: 0,
  tbhits: 0,
  sbhits: 0,
  cpuload: 0,
};
const PERMILLE = new Set(['hashfull', 'cpuload']);
const INFO_WORDS = new Set([...Object.keys(COUNTERS), 'score', 'wdl', 'pv', 'currmove', 'refutation', 'currline', 'string']);
const OPTION_TYPES = new Set(['check', 'spin', 'combo', 'button', 'string']);

// The chess.js move that the UCI text names in `chess`, or undefined.
export function uciMove(chess, text) {
  return chess.moves({ verbose: true }).find((m) => m.lan === text);
}

// The words of an info line as an object: counters as numbers, score as
// { kind, value, bound }, pv / refutation / currline as move texts, string as
// its text. Throws with the reason when the line breaks the grammar.
export function parseInfo(words) {
  const info = {};
  if (words.length === 0) throw new Error('info without a field');
  for (let i = 0; i < words.length; ) {
    const key = words[i++];
    if (!INFO_WORDS.has(key)) throw new Error(`unknown info field ${key}`);
    if (key in info) throw new Error(`info field ${key} twice`);
    if (key === 'string') {
      if (i === words.length) throw new Error('info string without text');
      info.string = words.slice(i).join(' ');
      break;
    }
    if (key in COUNTERS) {
      const text = words[i++];
      if (text === undefined || !CARD.test(text) || Number(text) < COUNTERS[key]) {
        throw new Error(`info ${key} needs a number of at least ${COUNTERS[key]}, not ${text}`);
      }
      if (PERMILLE.has(key) && Number(text) > 1000) throw new Error(`info ${key} ${text} is above 1000`);
      info[key] = Number(text);
    } else if (key === 'score') {
      const kind = words[i++];
      const value = words[i++];
      if (!['cp', 'mate'].includes(kind) || value === undefined || !INT.test(value)) {
        throw new Error(`score needs cp or mate and a number, not ${kind} ${value}`);
      }
      info.score = { kind, value: Number(value) };
      if (words[i] === 'lowerbound' || words[i] === 'upperbound') info.score.bound = words[i++];
    } else if (key === 'wdl') {
      // Win, draw and loss in permille, right after the score.
      const wdl = words.slice(i, i + 3);
      i += 3;
      if (!('score' in info) || wdl.length < 3 || !wdl.every((w) => CARD.test(w)) ||
          wdl.reduce((s, w) => s + Number(w), 0) !== 1000) {
        throw new Error(`wdl needs three permille figures summing to 1000 after the score, not ${wdl.join(' ')}`);
      }
      info.wdl = wdl.map(Number);
      // A bound follows the wdl where both are shown.
      if (words[i] === 'lowerbound' || words[i] === 'upperbound') info.score.bound = words[i++];
    } else if (key === 'currmove') {
      if (!MOVE.test(words[i] ?? '')) throw new Error(`currmove needs a move, not ${words[i]}`);
      info.currmove = words[i++];
    } else {
      if (key === 'currline' && CARD.test(words[i] ?? '')) i++;
      const moves = [];
      while (i < words.length && !INFO_WORDS.has(words[i])) {
        if (!MOVE.test(words[i])) throw new Error(`${key} holds ${words[i]}, not a move`);
        moves.push(words[i++]);
      }
      if (moves.length === 0) throw new Error(`${key} without a move`);
      info[key] = moves;
    }
  }
  return info;
}

// "option name N type T ..." as { name, type, default, min, max, vars }.
export function parseOption(words) {
  const at = (w) => words.indexOf(w);
  if (words[0] !== 'name' || at('type') < 2) throw new Error('option needs name NAME type TYPE');
  const name = words.slice(1, at('type')).join(' ');
  const rest = words.slice(at('type') + 1);
  const option = { name, type: rest[0], vars: [] };
  if (!OPTION_TYPES.has(option.type)) throw new Error(`option ${name} has type ${option.type}`);
  for (let i = 1; i < rest.length; ) {
    const key = rest[i++];
    if (!['default', 'min', 'max', 'var'].includes(key)) throw new Error(`option ${name} has field ${key}`);
    const value = [];
    while (i < rest.length && !['default', 'min', 'max', 'var'].includes(rest[i])) value.push(rest[i++]);
    if (key === 'var') option.vars.push(value.join(' '));
    else option[key] = value.join(' ');
  }
  const fault = {
    check: () => !['true', 'false'].includes(option.default) && 'a check needs default true or false',
    spin: () =>
      ![option.default, option.min, option.max].every((v) => INT.test(v ?? '')) && 'a spin needs default, min and max',
    combo: () => !option.vars.includes(option.default) && 'a combo default must be one of its vars',
    button: () => (option.default !== undefined || option.vars.length > 0) && 'a button takes no value',
    string: () => option.default === undefined && 'a string needs a default',
  }[option.type]();
  if (fault) throw new Error(`option ${name}: ${fault}`);
  if (option.type === 'spin' && !(Number(option.min) <= Number(option.default) && Number(option.default) <= Number(option.max))) {
    throw new Error(`option ${name}: default outside min..max`);
  }
  return option;
}

// The position of a "position" line, or { refused } when a UCI engine must
// refuse it (a bad FEN or an illegal move). Promotion letters may be upper case.
function positionOf(words) {
  let chess;
  let i;
  if (words[1] === 'startpos') {
    chess = new Chess();
    i = 2;
  } else if (words[1] === 'fen') {
    i = words.indexOf('moves');
    if (i < 0) i = words.length;
    try {
      chess = new Chess(words.slice(2, i).join(' '));
    } catch {
      return { refused: 'fen' };
    }
  } else {
    return { refused: 'no position' };
  }
  if (i < words.length && words[i] !== 'moves') return { refused: 'no moves word' };
  // No game reaches a position where the side to move can take the king.
  const [placement, side, ...rest] = chess.fen().split(' ');
  const other = new Chess([placement, side === 'w' ? 'b' : 'w', rest[0], '-', ...rest.slice(2)].join(' '), { skipValidation: true });
  if (other.isCheck()) return { refused: 'the king can be taken' };
  for (const text of words.slice(i + 1)) {
    const lan = text.slice(0, 4) + text.slice(4).toLowerCase();
    let m;
    try {
      m = MOVE.test(lan) && chess.move({ from: lan.slice(0, 2), to: lan.slice(2, 4), promotion: lan[4] });
    } catch {
      m = undefined;
    }
    if (m?.lan !== lan) return { refused: `illegal ${text}` };
  }
  return { chess };
}

export class StrictUci {
  // Starts TARVIK, switches it to UCI and reads its handshake.
  static async start(opts = {}) {
    const c = new StrictUci(await startTarvik(opts), opts);
    c.send('uci');
    await c.expect(/^uciok\n/m);
    return c;
  }

  // `engine` has just printed its prompt; `mateLines` asks every mate score
  // to come with the whole line to the mate.
  constructor(engine, { mateLines = true } = {}) {
    this.engine = engine;
    this.mateLines = mateLines;
    this.faults = [];
    this.options = new Map();
    this.ids = {};
    this.position = { chess: new Chess() };
    this.searches = []; // the searches that have not answered yet, in order
    this.readyAsked = 0;
    this.uciAsked = 0;
    this.answers = []; // { line, search } of every bestmove
    this.answered = 0; // the answers that bestmove() has handed out
    this.partial = '';
    this.firstLine = true; // the rest of the prompt's line
    engine.proc.stdout.on('data', (chunk) => this.take(chunk));
  }

  fault(line, why) {
    this.faults.push(`${why}: "${line}"`);
  }

  // A line to the engine, followed by the client's model.
  send(line) {
    const words = line.trim().split(/\s+/);
    const word = words[0];
    if (word === 'uci') this.uciAsked++;
    if (word === 'isready') this.readyAsked++;
    if (word === 'position') this.position = positionOf(words);
    if (word === 'ucinewgame') this.position = { chess: new Chess() };
    if (word === 'go') this.searches.push(this.searchOf(words));
    // The engine reads them during the search that runs: the oldest one that
    // has not answered yet (a later go waits for its end).
    const running = this.searches[0];
    if (word === 'stop' && running) running.released = true;
    if (word === 'ponderhit' && running?.ponder) {
      running.ponder = false;
      running.released ||= !running.infinite;
    }
    this.engine.send(line);
  }

  searchOf(words) {
    const fen = this.position.chess?.fen();
    const s = {
      words,
      fen,
      refused: this.position.refused,
      infinite: words.includes('infinite'),
      ponder: words.includes('ponder'),
      info: [],
    };
    s.released = !s.infinite && !s.ponder;
    const at = words.indexOf('searchmoves');
    if (at >= 0 && fen) {
      const root = new Chess(fen);
      const keys = new Set(['wtime', 'btime', 'winc', 'binc', 'movestogo', 'depth', 'nodes', 'mate', 'movetime', 'infinite', 'ponder']);
      const named = [];
      for (let i = at + 1; i < words.length && !keys.has(words[i]); i++) named.push(words[i]);
      const lower = named.map((m) => m.slice(0, 4) + m.slice(4).toLowerCase());
      s.searchmoves = new Set(lower.filter((m) => uciMove(root, m)));
      if (s.searchmoves.size === 0) delete s.searchmoves;
    }
    return s;
  }

  take(chunk) {
    const lines = (this.partial + chunk).split('\n');
    this.partial = lines.pop();
    for (const line of lines) {
      if (this.firstLine) {
        this.firstLine = false;
        if (line === '') continue;
      }
      try {
        this.check(line);
      } catch (err) {
        this.fault(line, err.message);
      }
    }
  }

  check(line) {
    if (line !== line.trim() || /\s\s/.test(line)) throw new Error('stray blanks');
    const [word, ...words] = line.split(' ');
    if (word === 'id') {
      if (!['name', 'author'].includes(words[0]) || words.length < 2) throw new Error('id needs name or author and a text');
      this.ids[words[0]] = words.slice(1).join(' ');
    } else if (word === 'uciok') {
      if (words.length || this.uciAsked-- <= 0) throw new Error('uciok without uci');
    } else if (word === 'readyok') {
      if (words.length || this.readyAsked-- <= 0) throw new Error('readyok without isready');
    } else if (word === 'option') {
      const o = parseOption(words);
      this.options.set(o.name, o);
    } else if (word === 'copyprotection' || word === 'registration') {
      if (words.length !== 1 || !['checking', 'ok', 'error'].includes(words[0])) throw new Error(`${word} needs checking, ok or error`);
    } else if (word === 'info') {
      this.checkInfo(line, parseInfo(words));
    } else if (word === 'bestmove') {
      this.checkBestmove(line, words);
    } else {
      throw new Error('not a UCI line');
    }
  }

  checkInfo(line, info) {
    const s = this.searches[0];
    s?.info.push({ line, ...info });
    if (info.string !== undefined && Object.keys(info).length === 1) return;
    if (!s) throw new Error('search info outside a search');
    if (!s.fen) throw new Error('search info for a position the engine had to refuse');
    const root = new Chess(s.fen);
    if (info.currmove) {
      if (!uciMove(root, info.currmove)) throw new Error(`currmove ${info.currmove} is illegal in ${s.fen}`);
      if (s.searchmoves && !s.searchmoves.has(info.currmove)) throw new Error(`currmove ${info.currmove} is not among searchmoves`);
      const n = s.searchmoves?.size ?? root.moves().length;
      if (info.currmovenumber > n) throw new Error(`currmovenumber ${info.currmovenumber} of ${n} moves`);
    }
    if (info.pv) {
      const board = new Chess(s.fen);
      for (const text of info.pv) {
        const m = uciMove(board, text);
        if (!m) throw new Error(`pv move ${text} is illegal in ${board.fen()}`);
        board.move(m);
      }
      if (s.searchmoves && !s.searchmoves.has(info.pv[0])) throw new Error(`pv starts outside searchmoves`);
      if (info.score?.kind === 'mate') this.checkMate(info, board, root);
    } else if (info.score?.kind === 'mate' && info.score.value !== 0) {
      throw new Error('a mate score without its line');
    }
    if (info.score?.kind === 'mate' && info.score.value === 0 && !root.isCheckmate()) {
      throw new Error('mate 0 where the side to move is not mated');
    }
  }

  // A mate in N is a line of 2N - 1 plies (mated after -N: 2N plies) at most,
  // and the whole line ends in mate.
  checkMate(info, end, root) {
    const n = info.score.value;
    const plies = n > 0 ? 2 * n - 1 : -2 * n;
    if (n === 0) return;
    const winner = (root.turn() === 'w') === n > 0 ? 'w' : 'b';
    if (info.pv.length > plies) throw new Error(`a line of ${info.pv.length} plies for mate ${n}`);
    const full = info.pv.length === plies;
    if ((full || this.mateLines) && !(full && end.isCheckmate() && end.turn() !== winner)) {
      throw new Error(`mate ${n} but the line does not end in that mate`);
    }
  }

  checkBestmove(line, words) {
    const s = this.searches.shift();
    if (!s) throw new Error('bestmove without go');
    this.answers.push({ line, search: s });
    if (!s.released) throw new Error(s.ponder ? 'bestmove while pondering' : 'bestmove of go infinite before stop');
    const ok = words.length === 1 || (words.length === 3 && words[1] === 'ponder');
    if (!ok) throw new Error('bestmove needs a move and at most "ponder MOVE"');
    const [move, , ponder] = words;
    if (!s.fen) {
      if (move !== '0000') throw new Error(`bestmove for a position the engine had to refuse (${s.refused})`);
      return;
    }
    const root = new Chess(s.fen);
    if (move === '0000') {
      if (root.moves().length > 0) throw new Error(`bestmove 0000 with legal moves in ${s.fen}`);
      if (ponder) throw new Error('ponder after no move');
      return;
    }
    const m = uciMove(root, move);
    if (!m) throw new Error(`bestmove ${move} is illegal in ${s.fen}`);
    if (s.searchmoves && !s.searchmoves.has(move)) throw new Error(`bestmove ${move} is not among searchmoves`);
    if (ponder !== undefined) {
      root.move(m);
      if (!uciMove(root, ponder)) throw new Error(`ponder ${ponder} is illegal after ${move} in ${s.fen}`);
    }
  }

  assertClean() {
    if (this.faults.length) throw new Error(`UCI faults:\n${this.faults.join('\n')}`);
  }

  // Waits for a line matching `pattern` (the engine's cursor moves past it)
  // and fails on any fault seen so far.
  async expect(pattern, ms = 5000) {
    const m = await this.engine.expect(pattern, ms);
    this.assertClean();
    return m;
  }

  // isready round trip: the lines the engine printed before its readyok.
  async ready(ms = 5000) {
    this.send('isready');
    return (await this.expect(/^readyok\n/m, ms)).before;
  }

  // The next bestmove: { move, ponder, info (the parsed info lines of its
  // search), before (the text before it) }.
  async bestmove(ms = 20000) {
    const m = await this.expect(/^bestmove (\S+)(?: ponder (\S+))?\n/m, ms);
    const { search } = this.answers[this.answered++];
    return { move: m[1], ponder: m[2], info: search.info, before: m.before, search };
  }

  // Sends "go ARGS" and waits for its bestmove.
  async go(args, ms = 20000) {
    this.send(`go ${args}`);
    return this.bestmove(ms);
  }

  async quit(ms = 5000) {
    this.send('quit');
    const code = await this.engine.waitExit(ms);
    this.assertClean();
    return code;
  }
}

// TARVIK as a referee's player through the strict client, and with
// `ponder` the GUI's side of pondering: after each answer it ponders on the
// reply the engine expects, then sends ponderhit when that reply is played
// and stop when another is.
export class StrictUciPlayer extends UciPlayer {
  constructor(name, { ponder = false, ...options } = {}) {
    super(name, options);
    this.ponder = ponder;
    this.ponderhits = 0;
    this.pondered = 0;
  }

  async start() {
    this.client = await StrictUci.start({ name: this.name });
    this.engine = this.client.engine;
    if (this.ponder) this.send('setoption name Ponder value true');
    await this.ready();
  }

  send(line) {
    this.client.send(line);
  }

  // `told`: the moves of the game that the engine has been sent.
  position(moves) {
    this.told = moves.length;
    this.send(`position ${this.startPosition}${moves.length ? ` moves ${moves.join(' ')}` : ''}`);
  }

  go() {
    if (this.expected !== undefined) {
      const hit = this.moves.at(-1) === this.expected;
      this.expected = undefined;
      if (hit) {
        this.ponderhits++;
        this.told++;
        this.send('ponderhit');
        return;
      }
      this.send('stop');
      this.stale = true; // the answer of the pondering comes first
    }
    this.position(this.moves);
    this.send(this.goCommand);
  }

  async nextMove() {
    if (this.stale) {
      this.stale = false;
      await this.client.bestmove(this.moveTimeout);
    }
    const { move, ponder } = await this.client.bestmove(this.moveTimeout);
    this.moves.push(move);
    if (this.ponder && ponder) {
      this.expected = ponder;
      this.pondered++;
      this.position([...this.moves, ponder]);
      this.told--; // the reply pondered on is no move of the game yet
      this.send(this.goCommand.replace(/^go /, 'go ponder '));
    }
    return { text: move, resigned: false };
  }

  async finish() {
    if (this.expected !== undefined) {
      this.send('stop');
      await this.client.bestmove(this.moveTimeout);
    }
    return this.client.quit(this.moveTimeout);
  }
}
