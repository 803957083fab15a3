// A referee that plays two engines against each other, xboard or UCI: it relays the
// moves, checks every move it receives with chess.js (legal in the position,
// and in SAN exactly as chess.js writes it for engines that speak SAN), and
// ends the game at mate, stalemate, threefold repetition, the fifty-move rule,
// insufficient material, a resignation or the ply limit.
import fs from 'node:fs';
import { Chess } from 'chess.js';
import { Engine, TARVIK, startTarvik, tempDir } from './engine.mjs';

// The whole line, its newline too: a later announcement is matched from the
// start of the next line.
const MOVE_LINE = /^move (\S+)\n/m;

// TARVIK through its own protocol: SAN both ways, positions by setboard.
export class TarvikPlayer {
  constructor(name = 'tarvik', { timeCommand = 'st 0', moveTimeout = 30000 } = {}) {
    this.name = name;
    this.timeCommand = timeCommand;
    this.moveTimeout = moveTimeout;
    this.speaksSan = true;
  }

  async start() {
    this.engine = await startTarvik({ cwd: tempDir(`${this.name}-`), name: this.name });
    this.engine.send('xboard');
    this.engine.send('protover 2');
    await this.engine.expect('feature done=1\n');
  }

  // Sets up the game in force mode; the referee sends go to the side to move.
  async newGame({ fen, moves }) {
    const e = this.engine;
    e.send('new');
    e.send('force');
    if (fen) e.send(`setboard ${fen}`);
    for (const m of moves) e.send(m.san);
    e.send(this.timeCommand);
    await e.sync(1);
  }

  // The clocks as XBoard sends them before the move or go that starts a search.
  clock({ own, opp }) {
    this.engine.send(`time ${Math.floor(own / 10)}`);
    this.engine.send(`otim ${Math.floor(opp / 10)}`);
  }

  sendMove(move) {
    this.engine.send(move.san);
  }

  go() {
    this.engine.send('go');
  }

  // The engine's next move text, or null where it resigned instead.
  async nextMove() {
    const m = await this.engine.expect(/^(?:move (\S+)|resign)\n/m, this.moveTimeout);
    if (/\?\?tarvik::/.test(m.before)) throw new Error(`${this.name} failed: ${m.before}`);
    if (m[1] === undefined && !/^computer resigns$/m.test(m.before)) {
      throw new Error(`${this.name} resigned without its words: ${m.before}`);
    }
    return { text: m[1] ?? null, resigned: m[1] === undefined };
  }

  // The announcement of a finished game that the engine makes on its next pass.
  async expectAnnouncement(pattern) {
    const before = await this.engine.sync(2);
    if (!pattern.test(before)) throw new Error(`${this.name} did not announce ${pattern}: ${before}`);
  }

  async finish(result) {
    this.engine.send(`result ${result}`);
    this.engine.send('quit');
    await this.engine.expect("TARVIK says 'goodbye'\n", this.moveTimeout);
    return this.engine.waitExit(this.moveTimeout);
  }
}

// Where Debian puts a program, or along PATH; null when it is not installed.
export function findProgram(name) {
  for (const p of [`/usr/games/${name}`, `/usr/bin/${name}`]) if (fs.existsSync(p)) return p;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    if (dir && fs.existsSync(`${dir}/${name}`)) return `${dir}/${name}`;
  }
  return null;
}

export function fairymaxPath() {
  return findProgram('fairymax');
}

// Fairy-Max speaks coordinates and knows no setboard: its games start from
// the initial position, with the opening moves sent in force mode. It is never
// sent `computer`.
export class FairymaxPlayer {
  constructor(name = 'fairymax', { timeCommand = 'st 1', moveTimeout = 60000 } = {}) {
    this.name = name;
    this.timeCommand = timeCommand;
    this.moveTimeout = moveTimeout;
    this.speaksSan = false;
  }

  async start() {
    const path = fairymaxPath();
    if (!path) throw new Error('fairymax is not installed');
    this.engine = new Engine(path, { cwd: tempDir(`${this.name}-`), name: this.name });
    this.engine.send('xboard');
    this.engine.send('protover 2');
    await this.engine.expect('feature done=1\n', 10000);
  }

  async newGame({ fen, moves }) {
    if (fen) throw new Error('fairymax takes no setboard: give the opening as moves');
    const e = this.engine;
    e.send('new');
    e.send('force');
    for (const m of moves) e.send(m.lan);
    e.send(this.timeCommand);
    e.send('ping 1');
    await e.expect('pong 1\n', 10000);
  }

  clock(clocks) {
    TarvikPlayer.prototype.clock.call(this, clocks);
  }

  sendMove(move) {
    this.engine.send(move.lan);
  }

  go() {
    this.engine.send('go');
  }

  async nextMove() {
    const m = await this.engine.expect(MOVE_LINE, this.moveTimeout);
    if (/^Illegal move/m.test(m.before)) throw new Error(`${this.name} refused a move: ${m.before}`);
    return { text: m[1], resigned: /^resign$/m.test(m.before) };
  }

  async expectAnnouncement() {}

  async finish(result) {
    this.engine.send(`result ${result}`);
    this.engine.send('quit');
    return this.engine.waitExit(10000);
  }
}

// An engine over UCI (TARVIK in its UCI mode when `command` is not given):
// every go carries the whole game as "position ... moves ...", the answer is
// the bestmove in coordinates. `options` are [name, value] pairs for setoption.
export class UciPlayer {
  constructor(name, { command, options = [], goCommand = 'go movetime 100', moveTimeout = 30000 } = {}) {
    this.name = name;
    this.command = command;
    this.options = options;
    this.goCommand = goCommand;
    this.moveTimeout = moveTimeout;
    this.speaksSan = false;
    this.goesEveryMove = true;
    // TARVIK reports a position it refuses with info string; others chat there.
    this.failure = command ? /^\?\?tarvik::/m : /\?\?tarvik::|^info string/m;
  }

  async start() {
    const cwd = tempDir(`${this.name}-`);
    this.engine = this.command
      ? new Engine(this.command, { cwd, name: this.name })
      : await startTarvik({ cwd, name: this.name });
    this.send('uci');
    await this.engine.expect(/^uciok\n/m, 10000);
    for (const [option, value] of this.options) this.send(`setoption name ${option} value ${value}`);
    await this.ready();
  }

  send(line) {
    this.engine.send(line);
  }

  async ready() {
    this.send('isready');
    const m = await this.engine.expect(/^readyok\n/m, this.moveTimeout);
    if (this.failure.test(m.before)) throw new Error(`${this.name} failed: ${m.before}`);
  }

  async newGame({ fen, moves }) {
    this.startPosition = fen ? `fen ${fen}` : 'startpos';
    this.moves = moves.map((m) => m.lan);
    this.send('ucinewgame');
    await this.ready();
  }

  // The next go carries both clocks instead of goCommand.
  clock({ color, own, opp, inc }) {
    const [w, b] = color === 'w' ? [own, opp] : [opp, own];
    this.clockGo = `go wtime ${Math.floor(w)} btime ${Math.floor(b)} winc ${inc} binc ${inc}`;
  }

  sendMove(move) {
    this.moves.push(move.lan);
  }

  go() {
    const moves = this.moves.length ? ` moves ${this.moves.join(' ')}` : '';
    this.send(`position ${this.startPosition}${moves}`);
    this.send(this.clockGo ?? this.goCommand);
  }

  async nextMove() {
    const m = await this.engine.expect(/^bestmove (\S+)[^\n]*\n/m, this.moveTimeout);
    if (this.failure.test(m.before)) throw new Error(`${this.name} failed: ${m.before}`);
    this.moves.push(m[1]);
    return { text: m[1], resigned: false };
  }

  // UCI has no announcements; the engine still answers.
  async expectAnnouncement() {
    await this.ready();
  }

  async finish() {
    this.send('quit');
    return this.engine.waitExit(this.moveTimeout);
  }
}

// The legal move that `text` names for `player`: its exact SAN for an engine
// that speaks SAN, its coordinates otherwise.
function pickMove(chess, player, text) {
  const legal = chess.moves({ verbose: true });
  const move = player.speaksSan
    ? legal.find((m) => m.san === text)
    : legal.find((m) => m.lan === text.toLowerCase());
  if (!move) {
    const fen = chess.fen();
    let hint = '';
    try {
      hint = ` (chess.js writes it ${new Chess(fen).move(text, { strict: false }).san})`;
    } catch {
      // not a move at all
    }
    throw new Error(`${player.name} played ${text}${hint}, not a legal move in ${fen}; legal: ${legal.map((m) => m.san).join(' ')}`);
  }
  return move;
}

function gameEnd(chess, plies, maxPlies) {
  if (chess.isCheckmate()) return { result: chess.turn() === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (plies >= maxPlies) return { result: '*', reason: 'ply limit' };
  return null;
}

// Plays one game from `fen` (or the initial position) after the opening
// `moves` (SAN). Returns { result, reason, moves, exit: {white, black} }.
// Throws on an illegal or misspelt move, a crash or a hang.
//
// With `clock` ({ base, inc } in milliseconds) the referee keeps both clocks
// as a GUI does: before every search the mover gets both clocks; its think,
// from the last line sent to it to its move, comes off its clock, then the
// increment is added. A clock that runs below zero loses the game on time.
// The result then also holds `clocks`: per colour the thinks in milliseconds,
// the clock left before each of them, and `least`, the least clock left after
// a move.
export async function playGame({ white, black, fen, moves = [], maxPlies = 400, clock }) {
  const chess = fen ? new Chess(fen) : new Chess();
  const opening = moves.map((san) => chess.move(san));
  const players = { w: white, b: black };
  for (const p of [white, black]) {
    await p.start();
    await p.newGame({ fen, moves: opening });
  }
  const left = { w: clock?.base, b: clock?.base };
  const clocks = { w: { thinks: [], lefts: [], least: Infinity }, b: { thinks: [], lefts: [], least: Infinity } };
  const sendClock = (side) => {
    const opp = side === 'w' ? 'b' : 'w';
    if (clock) players[side].clock({ color: side, own: left[side], opp: left[opp], inc: clock.inc });
  };
  const started = { w: false, b: false };
  const played = [];
  let end = null;
  let side = chess.turn();
  sendClock(side);
  players[side].go();
  let sentAt = performance.now();
  started[side] = true;
  while (!end) {
    side = chess.turn();
    const mover = players[side];
    const { text, resigned } = await mover.nextMove();
    if (clock) {
      const think = performance.now() - sentAt;
      clocks[side].thinks.push(think);
      clocks[side].lefts.push(left[side]);
      left[side] -= think;
      clocks[side].least = Math.min(clocks[side].least, left[side]);
      if (left[side] < 0) {
        end = { result: side === 'w' ? '0-1' : '1-0', reason: `${mover.name} lost on time` };
        break;
      }
      left[side] += clock.inc;
    }
    if (text === null) {
      end = { result: side === 'w' ? '0-1' : '1-0', reason: `${mover.name} resigns` };
      break;
    }
    const move = pickMove(chess, mover, text);
    chess.move(move.san);
    played.push(move.san);
    end = gameEnd(chess, played.length, maxPlies);
    if (!end && resigned) end = { result: side === 'w' ? '0-1' : '1-0', reason: `${mover.name} resigns` };
    const other = players[chess.turn()];
    if (end && !['checkmate', 'stalemate'].includes(end.reason)) break;
    if (!end) sendClock(chess.turn());
    other.sendMove(move);
    if (end) {
      // Before its first go an engine still uses the analysis wording.
      const inGame = started[chess.turn()];
      const mated = chess.turn() === 'w' ? 'white' : 'black';
      const result = mated === 'white' ? '0-1 \\{Black mates\\}' : '1-0 \\{White mates\\}';
      const mate = inGame ? new RegExp(`${mated} is mate!\\n${result}\\n`) : / >>> Shortest Mate Found <<< /;
      const stalemate = inGame ? /^stale mate!\n1\/2-1\/2 \{stalemate\}\n$/ : /^$/;
      await other.expectAnnouncement(end.reason === 'checkmate' ? mate : stalemate);
    } else if (!started[chess.turn()] || other.goesEveryMove) {
      other.go();
      started[chess.turn()] = true;
    }
    sentAt = performance.now();
  }
  const tag = `${end.result} {${end.reason}}`;
  const exit = { white: await white.finish(tag), black: await black.finish(tag) };
  return { ...end, moves: played, exit, fen: chess.fen(), ...(clock && { clocks }) };
}

// Openings for matches, four plies each; colours alternate over each.
export const OPENINGS = [
  ['e4', 'e5', 'Nf3', 'Nc6'],
  ['d4', 'd5', 'c4', 'e6'],
  ['e4', 'c5', 'Nf3', 'd6'],
  ['e4', 'e6', 'd4', 'd5'],
  ['d4', 'Nf6', 'c4', 'g6'],
  ['c4', 'e5', 'Nc3', 'Nf6'],
  ['e4', 'c6', 'd4', 'd5'],
  ['Nf3', 'd5', 'g3', 'Nf6'],
  ['e4', 'e5', 'Nf3', 'Nf6'],
  ['d4', 'f5', 'g3', 'Nf6'],
];

// Stockfish at a strength TARVIK can play against.
export const LIMITED_STOCKFISH = [
  ['UCI_LimitStrength', 'true'],
  ['UCI_Elo', '1350'],
];

// Points of a result for the player of `color` ('w' or 'b').
export function points(result, color) {
  if (result === '1/2-1/2') return 0.5;
  if (result === '*') return 0.5;
  return (result === '1-0') === (color === 'w') ? 1 : 0;
}

export { TARVIK };
