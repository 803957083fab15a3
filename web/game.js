// The game: its record (start, moves, sides, control, level, result), the
// rules through chess.js, its PGN both ways, and its place in the browser's
// storage.
import { Chess, validateFen, DEFAULT_POSITION } from './vendor/chess.js/chess.js';
import { FULL, FULL_ELO, levelOf } from './levels.js';
import { startingClocks, resumedTurnStart } from './clocks.js';

export { DEFAULT_POSITION };
export const NAMES = { w: 'White', b: 'Black' };
export const other = (side) => (side === 'w' ? 'b' : 'w');

export const CONTROLS = {
  '10s': { label: '10 s + 0', base: 10_000, inc: 0 },
  '1+0': { label: '1 min + 0', base: 60_000, inc: 0 },
  '3+2': { label: '3 min + 2 s', base: 180_000, inc: 2_000 },
  '10+0': { label: '10 min + 0', base: 600_000, inc: 0 },
  'move1': { label: '1 s per move', movetime: 1_000 },
  'move5': { label: '5 s per move', movetime: 5_000 },
};

const STORAGE_KEY = 'tarvik-game';
const PREFERENCES_KEY = 'tarvik-preferences';

export const uciToMove = (uci) => ({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
export const moveToUci = (move) => move.from + move.to + (move.promotion ?? '');

// Everything of a game that survives a reload, each field with one writer:
//   startFen, moves, human, control, level, result, engineScore, analysing,
//   analysisStopped, flipped, players (the names of an imported game's
//   players, {w, b}, or null), comments, nags, variations, review: the Game, through its methods
//   below;
//   clocks {w, b} (milliseconds left) and turnStart (the wall-clock time at
//   which the side on move began): the Clocks (clocks.js).
// The page's other modules read the record and never write it.
//
// The record is itself a line of moves, and a line's side lines and notes
// take the same shape all the way down:
//   moves: ['e2e4', ...]       the line's moves in UCI
//   comments: {i: 'text'}      the comment after the line's move i (1 for
//                              its first move; 0 before its first move)
//   nags: {i: [n, ...]}        the NAGs of move i ($2 for "?", as PGN numbers them)
//   variations: [{ply: i, moves, comments, nags, variations}, ...]
//                              side lines in the order PGN gives them; one
//                              with ply i replaces the line's move i, from
//                              the position before it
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
    const start = this.record.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${this.record.startFen}`;
    const moves = this.record.moves.slice(0, ply);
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
    this.record.result = this.record.analysing ? null : this.resultOfPosition();
    return done;
  }

  // The legal move a typed text names, in SAN (Nf3, exd5, O-O or 0-0, e8=Q)
  // or coordinates (e2e4, e2-e4, e7e8q; a promotion without its piece is to
  // a queen); null for none.
  findMove(text, position = this.chess) {
    const legal = position.moves({ verbose: true });
    const bare = (san) => san.replace(/[+#!?]/g, '');
    const coords = text.match(/^([a-h][1-8])[-x]?([a-h][1-8])=?([qrbn])?$/i);
    if (coords) {
      const [from, to, piece] = [coords[1].toLowerCase(), coords[2].toLowerCase(), (coords[3] ?? 'q').toLowerCase()];
      return legal.find((m) => m.from === from && m.to === to && (!m.promotion || m.promotion === piece)) ?? null;
    }
    const wanted = bare(text).replace(/^0-0(-0)?$/, (x) => x.replaceAll('0', 'O'));
    return legal.find((m) => bare(m.san) === wanted) ?? null;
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

  // ---- side lines (record.variations, one level: each replaces the main
  // line's move `ply`, from the position before it) ----

  get variations() {
    return this.record.variations ?? [];
  }

  // The chess.js game after `j` moves of side line `k`.
  atLine(k, j) {
    const v = this.variations[k];
    const g = this.at(v.ply - 1);
    for (const m of v.moves.slice(0, j)) g.move(uciToMove(m));
    return g;
  }

  lineCommand(k, j) {
    const v = this.variations[k];
    const start = this.record.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${this.record.startFen}`;
    const moves = [...this.record.moves.slice(0, v.ply - 1), ...v.moves.slice(0, j)];
    return `position ${start}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
  }

  // A new side line in place of move `ply`, of `moves`; its index.
  addVariation(ply, moves) {
    this.record.variations = [...this.variations, { ply, moves }];
    return this.record.variations.length - 1;
  }

  // Side line `k` goes on with `uci` after its move `j` (there its last).
  extendVariation(k, uci) {
    this.variations[k].moves.push(uci);
  }

  // Side line `k` becomes the main line from its ply on; the main line's
  // moves from there become a side line in its place. Side lines that left
  // the old main line further on go: there is no line left for them.
  promoteVariation(k) {
    const r = this.record;
    const v = this.variations[k];
    const tail = r.moves.slice(v.ply - 1);
    r.moves = [...r.moves.slice(0, v.ply - 1), ...v.moves];
    r.variations = this.variations.map((w, i) => (i === k ? { ply: v.ply, moves: tail } : w))
      .filter((w, i) => i === k || w.ply <= v.ply);
    r.result = null;
    this.replay();
  }

  deleteVariation(k) {
    this.record.variations = this.variations.filter((_, i) => i !== k);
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
    r.result = this.resultOfPosition();
  }

  // A side that has only its king, or king and one minor piece, cannot mate.
  canMate(side) {
    const pieces = this.chess.board().flat().filter((p) => p && p.color === side && p.type !== 'k');
    return !(pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === 'n' || pieces[0].type === 'b')));
  }

  // The result the rules give the position `g` (the game's by default), or null.
  resultOfPosition(g = this.chess) {
    const winner = other(g.turn());
    if (g.isCheckmate()) return { score: winner === 'w' ? '1-0' : '0-1', text: `${NAMES[winner]} wins by checkmate` };
    if (g.isStalemate()) return { score: '1/2-1/2', text: 'Draw by stalemate' };
    if (g.isInsufficientMaterial()) return { score: '1/2-1/2', text: 'Draw by insufficient material' };
    if (g.isThreefoldRepetition()) return { score: '1/2-1/2', text: 'Draw by threefold repetition' };
    if (g.isDrawByFiftyMoves()) return { score: '1/2-1/2', text: 'Draw by the fifty-move rule' };
    return null;
  }

  // The result when `side` has run out of time.
  outOfTime(side) {
    const winner = other(side);
    return this.canMate(winner)
      ? { score: winner === 'w' ? '1-0' : '0-1', text: `${NAMES[winner]} wins on time` }
      : { score: '1/2-1/2', text: `Draw: ${NAMES[side]} ran out of time, ${NAMES[winner]} cannot mate` };
  }

  resigned(side) {
    const winner = other(side);
    return { score: winner === 'w' ? '1-0' : '0-1', text: `${NAMES[winner]} wins by resignation` };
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
    this.record.result = this.resultOfPosition() ?? result;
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

// Drops the notes of `line` that belong to its moves after `ply`.
function dropNotesAfter(line, ply) {
  for (const key of ['comments', 'nags']) {
    for (const i of Object.keys(line[key] ?? {})) if (Number(i) > ply) delete line[key][i];
  }
  if (line.variations) line.variations = line.variations.filter((v) => v.ply <= ply);
}

// The player's settings beside the game: sound, lines, the thinking shown.
export function loadPreferences() {
  const defaults = { sound: true, lines: 3, showThinking: false };
  try {
    return { ...defaults, ...JSON.parse(localStorage.getItem(PREFERENCES_KEY)) };
  } catch {
    return defaults;
  }
}

export function savePreferences(preferences) {
  try {
    localStorage.setItem(PREFERENCES_KEY, JSON.stringify(preferences));
  } catch {
    // as with the game
  }
}
