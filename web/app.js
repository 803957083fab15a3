// The page: a game against TARVIK, or analysis, on a cm-chessboard board with
// chess.js keeping the rules. The engine runs in its own worker (engine.js).
import { Chess, validateFen, DEFAULT_POSITION } from './vendor/chess.js/chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './vendor/cm-chessboard/src/Chessboard.js';
import { Extension, EXTENSION_POINT } from './vendor/cm-chessboard/src/model/Extension.js';
import { Engine, parseInfo } from './engine.js';

const STORAGE_KEY = 'tarvik-game';
const THINKING_LINES = 8;
const CONTROLS = {
  '10s': { label: '10 s + 0', base: 10_000, inc: 0 },
  '1+0': { label: '1 min + 0', base: 60_000, inc: 0 },
  '3+2': { label: '3 min + 2 s', base: 180_000, inc: 2_000 },
  '10+0': { label: '10 min + 0', base: 600_000, inc: 0 },
  'move1': { label: '1 s per move', movetime: 1_000 },
  'move5': { label: '5 s per move', movetime: 5_000 },
};
const NAMES = { w: 'White', b: 'Black' };
const $ = (id) => document.getElementById(id);

// ---- the game ------------------------------------------------------------

// Everything that survives a reload. Clocks in milliseconds; `turnStart` is
// the wall-clock time at which the side on move started to think.
let state = freshState('w', '3+2', DEFAULT_POSITION);
let game = new Chess();
let viewPly = null; // a ply of the game being looked at, null for the position now
let searchToken = 0; // bumped to forget the answer of a search already running
let engineReady = false;

function freshState(human, control, startFen) {
  const c = CONTROLS[control];
  return {
    startFen, moves: [], human, control, analysing: false, analysisStopped: false, flipped: human === 'b',
    clocks: { w: c.base ?? 0, b: c.base ?? 0 }, turnStart: Date.now(), result: null,
  };
}

function replay() {
  game = gameAt(state.moves.length);
}

function uciToMove(uci) {
  return { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] };
}

function moveToUci(move) {
  return move.from + move.to + (move.promotion ?? '');
}

function positionCommand(ply = state.moves.length) {
  const start = state.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${state.startFen}`;
  const moves = state.moves.slice(0, ply);
  return `position ${start}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
}

// The chess.js game after `ply` plies.
function gameAt(ply) {
  const g = new Chess(state.startFen);
  for (const m of state.moves.slice(0, ply)) g.move(uciToMove(m));
  return g;
}

const control = () => CONTROLS[state.control];
const engineToMove = () => !state.analysing && !state.result && game.turn() !== state.human;

// The player's clock starts with the player's first move, not with the page.
const clockRunning = (side) =>
  !control().movetime && !state.result && !state.analysing && game.turn() === side &&
  !(state.moves.length === 0 && side === state.human);

// What is left on `side`'s clock now.
function remaining(side) {
  const ms = state.clocks[side];
  return clockRunning(side) ? ms - (Date.now() - state.turnStart) : ms;
}

// A side that has only its king, or king and one minor piece, cannot mate.
function canMate(side) {
  const pieces = game.board().flat().filter((p) => p && p.color === side && p.type !== 'k');
  return !(pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === 'n' || pieces[0].type === 'b')));
}

function resultOfPosition() {
  const mover = game.turn();
  const other = mover === 'w' ? 'b' : 'w';
  if (game.isCheckmate()) return { score: other === 'w' ? '1-0' : '0-1', text: `${NAMES[other]} wins by checkmate` };
  if (game.isStalemate()) return { score: '1/2-1/2', text: 'Draw by stalemate' };
  if (game.isInsufficientMaterial()) return { score: '1/2-1/2', text: 'Draw by insufficient material' };
  if (game.isThreefoldRepetition()) return { score: '1/2-1/2', text: 'Draw by threefold repetition' };
  if (game.isDrawByFiftyMoves()) return { score: '1/2-1/2', text: 'Draw by the fifty-move rule' };
  return null;
}

function flag(side) {
  const other = side === 'w' ? 'b' : 'w';
  state.clocks[side] = 0;
  state.result = canMate(other)
    ? { score: other === 'w' ? '1-0' : '0-1', text: `${NAMES[other]} wins on time` }
    : { score: '1/2-1/2', text: `Draw: ${NAMES[side]} ran out of time, ${NAMES[other]} cannot mate` };
  cancelSearch();
}

// Plays `move` (chess.js form) for the side on move, books its time, and
// goes on with the engine or the analysis.
function play(move) {
  const side = game.turn();
  const left = remaining(side);
  const timed = clockRunning(side);
  if (timed && left <= 0) {
    flag(side);
    afterChange();
    return false;
  }
  let done;
  try {
    done = game.move(move);
  } catch {
    return false;
  }
  if (timed || (state.moves.length === 0 && !state.analysing && !control().movetime)) {
    state.clocks[side] = left + control().inc;
  }
  state.turnStart = Date.now();
  state.moves.push(moveToUci(done));
  state.result = state.analysing ? null : resultOfPosition();
  viewPly = null;
  afterChange();
  return true;
}

function afterChange() {
  save();
  render();
  if (state.analysing) {
    if (!state.analysisStopped) analyse();
  } else {
    maybeThink();
  }
}

// Starts the engine's search for its move when it is on move and idle.
function maybeThink() {
  if (engineToMove() && engineReady && !engine.searching) thinkAndMove();
}

// ---- the engine ----------------------------------------------------------

const engine = new Engine('tarvik.js');
engine.onEnd = () => render();

function goCommand() {
  const c = control();
  if (c.movetime) return `go movetime ${c.movetime}`;
  const w = Math.max(0, Math.round(remaining('w')));
  const b = Math.max(0, Math.round(remaining('b')));
  return `go wtime ${w} btime ${b} winc ${c.inc} binc ${c.inc}`;
}

async function thinkAndMove() {
  const token = ++searchToken;
  const root = game.fen();
  clearThinking();
  const move = await engine.search(positionCommand(), goCommand(), (line) => showInfo(line, root, token));
  if (token !== searchToken || !engineToMove() || game.fen() !== root) {
    // A search that was called off: once whoever called it off has made
    // its change, the engine may be on move all the same.
    setTimeout(maybeThink, 0);
    return;
  }
  if (!play(uciToMove(move))) {
    if (!state.result) setStatus(`The engine answered ${move}, which is not a legal move here`);
  }
}

async function analyse() {
  const token = ++searchToken;
  await engine.stop();
  if (token !== searchToken || !state.analysing) return;
  const ply = viewPly ?? state.moves.length;
  const root = gameAt(ply);
  clearThinking();
  if (root.isGameOver()) {
    render();
    return;
  }
  render();
  await engine.search(positionCommand(ply), 'go infinite', (line) => showInfo(line, root.fen(), token));
}

function cancelSearch() {
  searchToken++;
  return engine.stop();
}

// "+0.35" in pawns from White's side, or "Black mates in 3".
function scoreText(score, turn) {
  const sign = turn === 'w' ? 1 : -1;
  if (score.kind === 'mate') {
    const n = score.value * sign;
    return `${n > 0 ? 'White' : 'Black'} mates in ${Math.max(1, Math.abs(n))}`;
  }
  const pawns = (score.value * sign) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// The line in SAN from `fen`, up to the first move that is not legal there.
function sanLine(fen, pv) {
  const g = new Chess(fen);
  const out = [];
  for (const uci of pv) {
    const number = g.moveNumber();
    const white = g.turn() === 'w';
    let m;
    try {
      m = g.move(uciToMove(uci));
    } catch {
      break;
    }
    out.push(white ? `${number}. ${m.san}` : out.length === 0 ? `${number}... ${m.san}` : m.san);
  }
  return out.join(' ');
}

function showInfo(line, fen, token) {
  if (token !== searchToken) return;
  const info = parseInfo(line);
  if (!info.pv || !info.score) return;
  const turn = fen.split(' ')[1];
  const nps = info.nps >= 1e6 ? `${(info.nps / 1e6).toFixed(2)} Mnps` : `${Math.round((info.nps ?? 0) / 1000)} knps`;
  const row = document.createElement('div');
  row.className = 'info';
  row.textContent = `depth ${info.depth}  ${scoreText(info.score, turn)}  ${nps}  ${sanLine(fen, info.pv)}`;
  const box = $('thinking');
  box.prepend(row);
  while (box.children.length > THINKING_LINES) box.lastChild.remove();
}

function clearThinking() {
  $('thinking').replaceChildren();
}

// ---- the board -----------------------------------------------------------

// Marks the last move and a king in check on the squares themselves, again
// after each redraw of the board.
class SquareMarks extends Extension {
  constructor(chessboard) {
    super(chessboard);
    this.marks = {};
    this.registerExtensionPoint(EXTENSION_POINT.afterRedrawBoard, () => this.apply());
  }
  set(marks) {
    this.marks = marks;
    this.apply();
  }
  apply() {
    for (const rect of this.chessboard.context.querySelectorAll('rect[data-square]')) {
      const square = rect.getAttribute('data-square');
      rect.classList.toggle('last-move', this.marks.last?.includes(square) ?? false);
      rect.classList.toggle('in-check', this.marks.check === square);
    }
  }
}

const board = new Chessboard($('board'), {
  position: DEFAULT_POSITION,
  assetsUrl: './vendor/cm-chessboard/assets/',
  style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
  extensions: [{ class: SquareMarks }],
});
const marks = board.getExtension(SquareMarks);
let pendingPromotion = null;

function inputAllowed() {
  if (viewPly !== null || state.result || pendingPromotion) return false;
  return state.analysing || game.turn() === state.human;
}

// The board asks before a move starts and before it ends; the move itself
// is played once the board has finished moving the piece.
function onMoveInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      const piece = game.get(event.squareFrom);
      return inputAllowed() && piece && piece.color === game.turn();
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      const legal = game.moves({ square: event.squareFrom, verbose: true }).filter((m) => m.to === event.squareTo);
      if (legal.length === 0) setStatus(`${event.squareFrom}-${event.squareTo} is not a legal move`, true);
      return legal.length > 0;
    }
    case INPUT_EVENT_TYPE.moveInputFinished: {
      if (!event.legalMove) return undefined;
      const legal = game.moves({ square: event.squareFrom, verbose: true }).filter((m) => m.to === event.squareTo);
      if (legal.length === 0) render();
      else if (legal[0].promotion) askPromotion(event.squareFrom, event.squareTo);
      else play({ from: event.squareFrom, to: event.squareTo });
    }
  }
  return undefined;
}

function askPromotion(from, to) {
  pendingPromotion = { from, to };
  $('promotion').hidden = false;
  $('promotion').querySelector('button').focus();
}

function choosePromotion(piece) {
  const p = pendingPromotion;
  pendingPromotion = null;
  $('promotion').hidden = true;
  if (p && piece) play({ from: p.from, to: p.to, promotion: piece });
  else render();
}

// ---- drawing -------------------------------------------------------------

function formatClock(ms) {
  ms = Math.max(0, ms);
  const tenths = Math.floor(ms / 100);
  const m = Math.floor(tenths / 600);
  const s = Math.floor((tenths % 600) / 10);
  const clock = `${m}:${String(s).padStart(2, '0')}`;
  return ms < 10_000 ? `${clock}.${tenths % 10}` : clock;
}

function drawClocks() {
  const c = control();
  for (const side of ['w', 'b']) {
    const el = $(side === 'w' ? 'clock-white' : 'clock-black');
    el.textContent = c.movetime ? `${c.movetime / 1000} s/move` : formatClock(remaining(side));
    el.classList.toggle('running', clockRunning(side));
  }
}

function setStatus(text, transient = false) {
  $('status').textContent = text;
  $('status').classList.toggle('notice', transient);
}

function statusText() {
  if (engine.ended !== null) return `The engine has stopped (${engine.ended}): reload the page to start it again`;
  if (state.result) return `${state.result.text} (${state.result.score})`;
  if (!engineReady) return 'Starting the engine…';
  const shown = viewPly === null ? game : gameAt(viewPly);
  if (viewPly !== null) return `Viewing the position after ${viewPly} of ${state.moves.length} plies`;
  if (state.analysing) {
    if (shown.isGameOver()) return 'Analysis: the game is over in this position';
    return state.analysisStopped ? 'Analysis stopped' : 'Analysing…';
  }
  const check = game.isCheck() ? ' (check)' : '';
  return game.turn() === state.human ? `Your move${check}` : `TARVIK is thinking${check}…`;
}

function drawMoves() {
  const list = $('moves');
  const history = game.history({ verbose: true });
  let number = Number(state.startFen.split(' ')[5]) || 1;
  const current = viewPly ?? history.length;
  list.replaceChildren(
    ...history.map((move, i) => {
      const b = document.createElement('button');
      b.textContent = move.san;
      b.setAttribute('aria-label', move.san);
      b.dataset.ply = String(i + 1);
      b.className = `move ${move.color === 'w' ? 'white' : 'black'}${current === i + 1 ? ' current' : ''}`;
      b.dataset.number = move.color === 'w' ? `${number}.` : i === 0 ? `${number}...` : '';
      if (move.color === 'b') number++;
      return b;
    }),
  );
  list.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
}

function render() {
  const shown = viewPly === null ? game : gameAt(viewPly);
  board.setPosition(shown.fen(), false);
  const history = shown.history({ verbose: true });
  const last = history[history.length - 1];
  let check = null;
  if (shown.isCheck()) {
    for (const row of shown.board()) for (const p of row) if (p && p.type === 'k' && p.color === shown.turn()) check = p.square;
  }
  marks.set({ last: last ? [last.from, last.to] : null, check });
  const orientation = state.flipped ? COLOR.black : COLOR.white;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);
  drawMoves();
  drawClocks();
  setStatus(statusText());
  $('fen').value = shown.fen();
  $('control').value = state.control;
  $('analyse').disabled = state.analysing && !state.analysisStopped;
  $('stop').disabled = !state.analysing || state.analysisStopped;
  $('resume').disabled = !state.analysing;
  $('move-now').disabled = !engineToMove();
  $('take-back').disabled = state.moves.length === 0;
}

// ---- storage -------------------------------------------------------------

function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({ ...state, savedAt: Date.now() }));
  } catch {
    // private mode or a full store: the game just does not survive a reload
  }
}

function restore() {
  try {
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY));
    if (!saved || !CONTROLS[saved.control] || validateFen(saved.startFen).ok !== true) return;
    state = { ...freshState(saved.human, saved.control, saved.startFen), ...saved };
    replay();
    if (state.moves.length !== game.history().length) throw new Error('moves');
    // The clock on move goes on from where it stood when the page went away.
    state.turnStart = Date.now() - Math.max(0, saved.savedAt - saved.turnStart);
    delete state.savedAt;
  } catch {
    state = freshState('w', '3+2', DEFAULT_POSITION);
    replay();
  }
}

// ---- the buttons ---------------------------------------------------------

async function newGame(human = state.human, startFen = DEFAULT_POSITION, analysing = false) {
  await cancelSearch();
  pendingPromotion = null;
  $('promotion').hidden = true;
  state = freshState(human, $('control').value, startFen);
  state.analysing = analysing;
  viewPly = null;
  replay();
  clearThinking();
  engine.send('ucinewgame');
  afterChange();
}

async function takeBack() {
  await cancelSearch();
  if (state.moves.length === 0) return;
  // In a game the player's last move goes with the engine's answer.
  let n = 1;
  if (!state.analysing && state.moves.length >= 2 && gameAt(state.moves.length).turn() === state.human) n = 2;
  state.moves.splice(-n, n);
  replay();
  if (!state.analysing && game.turn() !== state.human && state.moves.length > 0) {
    state.moves.pop();
    replay();
  }
  state.result = null;
  state.turnStart = Date.now();
  viewPly = null;
  clearThinking();
  afterChange();
}

async function setUpFen() {
  const fen = $('fen-input').value.trim().replace(/\s+/g, ' ');
  const check = validateFen(fen);
  if (!check.ok) {
    setStatus(`FEN refused: ${check.error}`, true);
    return;
  }
  const g = new Chess(fen);
  if (g.isGameOver()) {
    setStatus('FEN refused: the game is already over in that position', true);
    return;
  }
  await cancelSearch();
  const refusal = await engine.tryPosition(`position fen ${fen}`);
  if (refusal) {
    afterChange();
    setStatus(`FEN refused by the engine: ${refusal}`, true);
    return;
  }
  // During analysis the new position is analysed in turn.
  await newGame(state.human, fen, state.analysing && !state.analysisStopped);
}

function view(ply) {
  if (ply === null || ply >= state.moves.length) ply = null;
  viewPly = ply === null ? null : Math.max(0, ply);
  render();
  if (state.analysing && !state.analysisStopped) analyse();
}

function exportText(text) {
  const box = $('export');
  box.hidden = false;
  box.value = text;
  box.select();
  navigator.clipboard?.writeText(text).catch(() => {});
}

function pgn() {
  const g = gameAt(state.moves.length);
  g.setHeader('Event', 'TARVIK in the browser');
  g.setHeader('Date', new Date().toISOString().slice(0, 10).replaceAll('-', '.'));
  g.setHeader('White', state.human === 'w' ? 'You' : 'TARVIK');
  g.setHeader('Black', state.human === 'b' ? 'You' : 'TARVIK');
  g.setHeader('TimeControl', control().movetime ? `${control().movetime / 1000}/move` : `${control().base / 1000}+${control().inc / 1000}`);
  g.setHeader('Result', state.result?.score ?? '*');
  if (state.result) g.setHeader('Termination', state.result.text);
  return g.pgn();
}

const actions = {
  'new-game': () => newGame(),
  'play-white': () => newGame('w'),
  'play-black': () => newGame('b'),
  'flip': () => {
    state.flipped = !state.flipped;
    save();
    render();
  },
  'take-back': takeBack,
  'analyse': () => {
    if (!state.analysing && !control().movetime) {
      state.clocks[game.turn()] = remaining(game.turn());
    }
    state.analysing = true;
    state.analysisStopped = false;
    state.result = null;
    afterChange();
  },
  'stop': async () => {
    state.analysisStopped = true;
    await cancelSearch();
    afterChange();
  },
  'resume': async () => {
    await cancelSearch();
    state.analysing = false;
    state.turnStart = Date.now();
    state.result = resultOfPosition();
    viewPly = null;
    clearThinking();
    afterChange();
  },
  'move-now': () => engine.searching && engine.send('stop'),
  'copy-pgn': () => exportText(pgn()),
  'copy-fen': () => exportText((viewPly === null ? game : gameAt(viewPly)).fen()),
  'set-up': setUpFen,
  'first': () => view(0),
  'previous': () => view((viewPly ?? state.moves.length) - 1),
  'next': () => view(viewPly === null ? null : viewPly + 1),
  'last': () => view(null),
};

for (const [id, action] of Object.entries(actions)) $(id).addEventListener('click', action);
for (const button of $('promotion').querySelectorAll('button')) {
  button.addEventListener('click', () => choosePromotion(button.dataset.piece || null));
}
$('moves').addEventListener('click', (e) => {
  const b = e.target.closest('button[data-ply]');
  if (b) view(Number(b.dataset.ply));
});
$('control').addEventListener('change', () => {
  // A new control takes effect at the next game.
  setStatus(`${CONTROLS[$('control').value].label} from the next new game`, true);
});
document.addEventListener('keydown', (e) => {
  if (e.target.closest('input, textarea, select')) return;
  if (e.key === 'ArrowLeft') actions.previous();
  else if (e.key === 'ArrowRight') actions.next();
});
$('control').replaceChildren(
  ...Object.entries(CONTROLS).map(([key, c]) => Object.assign(document.createElement('option'), { value: key, textContent: c.label })),
);

// The clocks run on the wall clock; a side whose time is up loses.
setInterval(() => {
  if (clockRunning(game.turn()) && remaining(game.turn()) <= 0) {
    flag(game.turn());
    save();
    render();
    return;
  }
  drawClocks();
}, 100);
window.addEventListener('beforeunload', save);

restore();
board.enableMoveInput(onMoveInput);
render();
engine.start().then(() => {
  engineReady = true;
  engine.send('ucinewgame');
  // A reload resumes where the game was: with the engine on move it thinks.
  afterChange();
});

// For the tests: resolves once the engine has answered all that was sent.
window.tarvikPage = {
  engineIdle: () => engine.ready(),
  get searching() {
    return engine.searching;
  },
  get sent() {
    return [...engine.sent];
  },
};
