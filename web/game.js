// The game: its record (start, moves, sides, control, level, result), kept
// with a chess.js game of its moves, and its place in the browser's storage.
import { Chess, validateFen, DEFAULT_POSITION } from './vendor/chess.js/chess.js';
import { FULL, FULL_ELO, levelOf } from './levels.js';
import { startingClocks, resumedTurnStart } from './clocks.js';
import { NAMES, other, resultOf, uciToMove, moveToUci } from './rules.js';
import { addLine, deleteLine, dropNotesAfter, extendLine, lineAt, movesTo, promoteLine } from './lines.js';

export { DEFAULT_POSITION };
export { NAMES, other, uciToMove, moveToUci };

export const CONTROLS = {
  '10s': { label: '10 s + 0', base: 10_000, inc: 0 },
  '1+0': { label: '1 min + 0', base: 60_000, inc: 0 },
  '3+2': { label: '3 min + 2 s', base: 180_000, inc: 2_000 },
  '10+0': { label: '10 min + 0', base: 600_000, inc: 0 },
  'move1': { label: '1 s per move', movetime: 1_000 },
  'move5': { label: '5 s per move', movetime: 5_000 },
};

const STORAGE_KEY = 'tarvik-game';


// Everything of a game that survives a reload, each field with one writer:
//   startFen, moves, human, control, level, result, engineScore, analysing,
//   analysisStopped, flipped, players (the names of an imported game's
//   players, {w, b}, or null), comments, nags, variations, review: the Game, through its methods
//   below (the side lines through lines.js);
//   clocks {w, b} (milliseconds left) and turnStart (the wall-clock time at
//   which the side on move began): the Clocks (clocks.js).
// The page's other modules read the record and never write it.
//
// The record is itself a line of moves (lines.js), with its notes:
//   moves: ['e2e4', ...]       the line's moves in UCI
//   comments: {i: 'text'}      the comment after the line's move i (1 for
//                              its first move; 0 before its first move)
//   nags: {i: [n, ...]}        the NAGs of move i ($2 for "?", as PGN numbers them)
//   variations: [...]          side lines, each a line of the same shape
// All but `moves` may be missing: a game played on the page has none until
// something (an imported PGN, a review) adds them.
//
// review: {moves, nodes, evals} once a review is done: the moves reviewed
// and, for each position from the start, {material, over ('mate', 'draw'
// or null), score (the side to move's, as UCI gives it), best, line,
// second}. It is the game's as long as its moves begin the game's.
function freshRecord(human, control, level, startFen) {
  return {
    startFen, moves: [], human, control, level, analysing: false, analysisStopped: false, flipped: human === 'b',
    ...startingClocks(CONTROLS[control]), result: null, engineScore: null, players: null,
  };
}

export class Game {
  constructor(human = 'w', control = '3+2', level = FULL, startFen = DEFAULT_POSITION) {
    this.reset(human, control, level, startFen);
  }

  reset(human, control, level, startFen = DEFAULT_POSITION) {
    this.record = freshRecord(human, control, level, startFen);
    this.chess = new Chess(startFen);
  }

  get control() {
    return CONTROLS[this.record.control];
  }

  get plies() {
    return this.record.moves.length;
  }

  // The chess.js game after `ply` plies (all of them by default).
  at(ply = this.plies) {
    if (ply === this.plies) return this.chess;
    const g = new Chess(this.record.startFen);
    for (const m of this.record.moves.slice(0, ply)) g.move(uciToMove(m));
    return g;
  }

  replay() {
    const g = new Chess(this.record.startFen);
    for (const m of this.record.moves) g.move(uciToMove(m));
    this.chess = g;
  }

  // The UCI position command for the game after `ply` plies.
  positionCommand(ply = this.plies) {
    return this.command(this.record.moves.slice(0, ply));
  }

  // The UCI position command for `moves` (UCI) from the game's start.
  command(moves) {
    const start = this.record.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${this.record.startFen}`;
    return `position ${start}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
  }

  get turn() {
    return this.chess.turn();
  }

  // The move at `ply` (1 for the first) as the move list and the status name
  // it: "12... Nf6".
  moveName(ply) {
    const before = this.at(ply - 1);
    const move = this.at(ply).history({ verbose: true }).at(-1);
    return `${before.moveNumber()}${move.color === 'w' ? '.' : '...'} ${move.san}`;
  }

  // A game is running once a move is made, until its result.
  get running() {
    return !this.record.analysing && !this.record.result && this.plies > 0;
  }

  engineToMove() {
    return !this.record.analysing && !this.record.result && this.turn !== this.record.human;
  }

  // How many moves `side` has made in this game.
  movesBy(side) {
    const first = new Chess(this.record.startFen).turn();
    return side === first ? Math.ceil(this.plies / 2) : Math.floor(this.plies / 2);
  }

  // Plays `move` (chess.js form); the move chess.js made, or null when it
  // is not legal here. In a game the position's result, if any, is the game's.
  move(move) {
    let done;
    try {
      done = this.chess.move(move);
    } catch {
      return null;
    }
    this.record.moves.push(moveToUci(done));
    this.record.result = this.record.analysing ? null : resultOf(this.chess);
    return done;
  }

  takeBack(n) {
    this.record.moves.splice(-n, n);
    dropNotesAfter(this.record, this.plies);
    this.record.result = null;
    this.replay();
  }

  // The game ends with `result` ({score, text}).
  end(result) {
    this.record.result = result;
  }

  flip() {
    this.record.flipped = !this.record.flipped;
  }

  setLevel(level) {
    this.record.level = level;
  }

  setReview(review) {
    this.record.review = review;
  }

  // ---- side lines (lines.js), each named by its path ----

  get variations() {
    return this.record.variations ?? [];
  }

  lineAt(path) {
    return lineAt(this.record, path);
  }

  // The chess.js game after `j` moves of the side line at `path`.
  atLine(path, j) {
    const g = new Chess(this.record.startFen);
    for (const m of movesTo(this.record, path, j)) g.move(uciToMove(m));
    return g;
  }

  lineCommand(path, j) {
    return this.command(movesTo(this.record, path, j));
  }

  // A new side line of `moves` in place of move `ply` of the line at `path`
  // ([] the main line); its path.
  addVariation(path, ply, moves) {
    return addLine(this.record, path, ply, moves);
  }

  // The side line at `path` goes on with `uci` after its last move.
  extendVariation(path, uci) {
    extendLine(this.record, path, uci);
  }

  // The side line at `path` takes the place of the line it leaves; that
  // line's moves from there, with their side lines, become one in its place.
  promoteVariation(path) {
    promoteLine(this.record, path);
    if (path.length > 1) return;
    this.record.result = null;
    this.replay();
  }

  deleteVariation(path) {
    deleteLine(this.record, path);
  }

  // The engine's own score of its last move, for a draw offer.
  noteEngineScore(score) {
    this.record.engineScore = score;
  }

  // Analysis takes over the board; a finished game keeps its result.
  analyse() {
    this.record.analysing = true;
    this.record.analysisStopped = false;
  }

  stopAnalysis() {
    this.record.analysisStopped = true;
  }

  // A game not finished goes on from the position after `ply` plies, with the
  // player on `human`'s side; the moves after it, and their notes, go.
  resume(ply, human) {
    const r = this.record;
    if (r.result) return;
    if (ply < this.plies) {
      r.moves.splice(ply);
      this.replay();
      dropNotesAfter(r, ply);
    }
    r.analysing = false;
    r.human = human;
    r.flipped = human === 'b';
    r.players = null;
    r.result = resultOf(this.chess);
  }

  // The engine takes a draw when its own last score is near zero after move 30.
  acceptsDraw() {
    const s = this.record.engineScore;
    return this.chess.moveNumber() > 30 && s?.kind === 'cp' && Math.abs(s.value) <= 25;
  }

  // The engine's name with its level, as the PGN gives it ("TARVIK" alone at
  // full strength) or, `always`, as the clock does.
  engineName(always = false) {
    const level = levelOf(this.record.level);
    if (level) return `TARVIK (${level.name}, ${level.elo})`;
    return always ? `TARVIK (full strength, ${FULL_ELO})` : 'TARVIK';
  }

  // The name of `side`'s player, as the PGN and the clocks give it.
  playerName(side, always = false) {
    const r = this.record;
    if (r.players) return r.players[side] === '?' && always ? NAMES[side] : r.players[side];
    return side === r.human ? 'You' : this.engineName(always);
  }

  // Takes a parsed game for analysis (stopped), seen from `side`'s edge, to
  // be browsed, or, not finished, played on (resume) from a position of it.
  // Its result is the rules' at its end, else the one its PGN gives.
  adopt({ startFen, moves, players, result, comments, nags, variations }, side) {
    this.reset(side, this.record.control, this.record.level, startFen);
    this.record.analysing = true;
    this.record.analysisStopped = true;
    for (const m of moves) this.move(uciToMove(m));
    Object.assign(this.record, { players, comments, nags, variations });
    this.record.result = resultOf(this.chess) ?? result;
  }

  save() {
    try {
      localStorage.setItem(STORAGE_KEY, JSON.stringify({ ...this.record, savedAt: Date.now() }));
    } catch {
      // private mode or a full store: the game just does not survive a reload
    }
  }

  // The stored game, if there is a sound one; false otherwise.
  restore() {
    try {
      const saved = JSON.parse(localStorage.getItem(STORAGE_KEY));
      if (!saved || !CONTROLS[saved.control] || validateFen(saved.startFen).ok !== true) return false;
      const level = saved.level === FULL || levelOf(saved.level) ? saved.level : FULL;
      const record = { ...freshRecord(saved.human, saved.control, level, saved.startFen), ...saved, level };
      const chess = new Chess(record.startFen);
      for (const m of record.moves) chess.move(uciToMove(m));
      record.turnStart = resumedTurnStart(saved);
      delete record.savedAt;
      this.record = record;
      this.chess = chess;
      return true;
    } catch {
      return false;
    }
  }
}
