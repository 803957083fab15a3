// The review of a game: every position searched in the worker (MultiPV 2 on
// a fixed node budget), then the win chance for White over the plies as a
// graph, each move judged by the win chance it lost, the better move with
// its line, and each side's counts and accuracy. The searches' results are
// kept with the game (the Game writes them); what follows from them is
// worked out here from the one model of review.json.
import { Chess } from './vendor/chess.js/chess.js';
import { parseInfo } from './engine.js';
import { uciToMove } from './game.js';
import { makeReview, MATE_CP, NAG, SYMBOL } from './review-core.js';
import { sanLine } from './analysis.js';
import { notify } from './messages.js';

// Each position's budget, as a fixed node count: the same review every time.
export const REVIEW_NODES = 150000;
const $ = (id) => document.getElementById(id);
const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
const SVG = 'http://www.w3.org/2000/svg';

export function material(chess) {
  let m = 0;
  for (const row of chess.board()) for (const sq of row) if (sq) m += VALUE[sq.type];
  return m;
}

// Centipawns for the side to move, a mate as MATE_CP.
export const scoreCp = (score) =>
  score.kind === 'mate' ? (score.value > 0 ? MATE_CP : -MATE_CP) : score.value;

// The W/D/L of a reviewed position for its side to move.
function wdlOf(core, e) {
  if (e.over === 'mate') return [0, 0, 1000];
  if (e.over) return [0, 1000, 0];
  return core.wdl(scoreCp(e.score), e.material);
}

// What a finished review says, move by move: for each ply (1 for the first
// move) White's expected score after it, its judgement, its drop; and each
// side's summary. Null where the review is not of this game's moves.
export function reviewOf(core, record) {
  const review = record.review;
  if (!core || !review || review.moves.some((m, i) => record.moves[i] !== m)) return null;
  const first = new Chess(record.startFen).turn();
  const white = review.evals.map((e, ply) => {
    const mover = (ply % 2 === 0) === (first === 'w') ? 'w' : 'b';
    const x = core.expected(wdlOf(core, e));
    return mover === 'w' ? x : 1 - x;
  });
  const moves = [];
  const sides = { w: { inaccuracy: 0, mistake: 0, blunder: 0, drops: [] }, b: { inaccuracy: 0, mistake: 0, blunder: 0, drops: [] } };
  for (let i = 0; i < review.moves.length; i++) {
    const before = review.evals[i];
    const drop = core.drop(wdlOf(core, before), wdlOf(core, review.evals[i + 1]));
    const side = (i % 2 === 0) === (first === 'w') ? 'w' : 'b';
    const judgement = review.moves[i] === before.best ? null : core.judgement(drop);
    if (judgement) sides[side][judgement]++;
    sides[side].drops.push(drop);
    moves.push({ ply: i + 1, side, drop, judgement, best: before.best, line: before.line, second: before.second });
  }
  for (const s of Object.values(sides)) s.accuracy = core.sideAccuracy(s.drops);
  return { white, moves, sides, plies: review.moves.length };
}

// The PGN's note of a reviewed ply: its evaluation from White's view, and
// the NAG of its judgement.
export function pgnNotes(core, record) {
  const r = reviewOf(core, record);
  if (!r) return null;
  const first = new Chess(record.startFen).turn();
  return r.moves.map((m) => {
    const e = record.review.evals[m.ply];
    const sign = ((m.ply % 2 === 0) === (first === 'w')) ? 1 : -1; // White to move after it
    let text;
    if (e.over === 'mate') text = '#0';
    else if (e.over) text = '0.00';
    else if (e.score.kind === 'mate') text = `#${sign * e.score.value}`;
    else text = (sign * e.score.value / 100).toFixed(2);
    return { comment: `[%eval ${text}]`, nag: m.judgement ? NAG[m.judgement] : null };
  });
}

export class Review {
  constructor(page, model) {
    this.page = page;
    this.core = model ? makeReview(model) : null;
    this.running = false;
    this.cancelled = false;
    $('review').addEventListener('click', () => this.start());
    $('review-cancel').addEventListener('click', () => this.cancel());
    $('review-graph').addEventListener('click', (e) => {
      const plies = Number($('review-graph').dataset.plies);
      if (!plies) return;
      const box = $('review-graph').getBoundingClientRect();
      const ply = Math.round(((e.clientX - box.left) / box.width) * plies);
      page.view(Math.min(plies, Math.max(0, ply)));
    });
  }

  get game() {
    return this.page.game;
  }

  // A game may be reviewed once it is over or being analysed.
  allowed() {
    const r = this.game.record;
    return this.core && !this.running && this.game.plies > 0 && (r.result || r.analysing) && this.page.searches.ready;
  }

  async start() {
    if (!this.allowed()) {
      notify('A game can be reviewed once it is over, or in analysis');
      return;
    }
    const page = this.page;
    const engine = page.engine;
    this.running = true;
    this.cancelled = false;
    await page.searches.cancel();
    const moves = [...this.game.record.moves];
    const evals = [];
    engine.setOption('UCI_LimitStrength', 'false');
    engine.setOption('MultiPV', 2);
    const started = performance.now();
    this.render();
    for (let ply = 0; ply <= moves.length && !this.cancelled; ply++) {
      const chess = this.game.at(ply);
      this.progress(ply, moves.length + 1);
      const entry = { material: material(chess), over: null, score: null, best: null, line: [], second: null };
      if (chess.isCheckmate()) entry.over = 'mate';
      else if (chess.isGameOver()) entry.over = 'draw';
      else {
        const lines = [];
        const best = await engine.search(this.game.positionCommand(ply), `go nodes ${REVIEW_NODES}`, (line) => {
          const info = parseInfo(line);
          if (info.score && info.pv && !info.bound) lines[(info.multipv ?? 1) - 1] = { score: info.score, pv: info.pv };
        });
        const first = lines[0] && lines[0].pv[0] === best ? lines[0] : { score: { kind: 'cp', value: 0 }, pv: [best] };
        entry.score = first.score;
        entry.best = best;
        entry.line = first.pv.slice(0, 10);
        if (lines[1]) entry.second = { score: lines[1].score, move: lines[1].pv[0] };
      }
      evals.push(entry);
    }
    this.running = false;
    this.seconds = (performance.now() - started) / 1000;
    const whole = !this.cancelled && moves.every((m, i) => m === this.game.record.moves[i]);
    if (whole) this.game.setReview({ moves, nodes: REVIEW_NODES, evals });
    this.progress(null);
    page.afterChange();
    if (whole) notify(`Review done: ${moves.length} plies in ${this.seconds.toFixed(1)} s`);
    else notify('Review cancelled');
  }

  cancel() {
    if (!this.running) return;
    this.cancelled = true;
    this.page.engine.stop();
  }

  progress(done, total) {
    const bar = $('review-progress');
    bar.hidden = done === null;
    if (done !== null) {
      bar.max = total;
      bar.value = done;
    }
    $('review-cancel').hidden = !this.running;
  }

  // The graph, the marks' summary and the note of the ply viewed.
  render() {
    const page = this.page;
    const r = reviewOf(this.core, this.game.record);
    $('review').disabled = !this.allowed();
    const graph = $('review-graph');
    const summary = $('review-summary');
    const note = $('review-note');
    if (!r) {
      graph.toggleAttribute('hidden', true);
      graph.dataset.state = this.running ? 'running' : '';
      delete graph.dataset.plies;
      summary.replaceChildren();
      note.textContent = '';
      return;
    }
    // An SVG element has no `hidden` property of its own: the attribute.
    graph.toggleAttribute('hidden', false);
    graph.dataset.state = 'done';
    graph.dataset.plies = String(r.plies);
    drawGraph(graph, r, page.viewPly ?? this.game.plies);
    summary.replaceChildren(
      ...['w', 'b'].map((side) => {
        const s = r.sides[side];
        const row = document.createElement('p');
        row.dataset.side = side;
        const accuracy = s.accuracy === null ? '–' : `${s.accuracy.toFixed(1)} %`;
        row.textContent = `${side === 'w' ? 'White' : 'Black'}: accuracy ${accuracy}, ` +
          `inaccuracies ${s.inaccuracy}, mistakes ${s.mistake}, blunders ${s.blunder}`;
        return row;
      }),
    );
    const ply = page.viewPly ?? this.game.plies;
    const m = r.moves[ply - 1];
    note.textContent = '';
    if (m?.judgement && m.best) {
      const before = this.game.at(ply - 1);
      const played = this.game.at(ply).history().at(-1);
      const best = before.move(uciToMove(m.best)).san;
      before.undo();
      const chance = (x) => `${Math.round(x * 100)} %`;
      const was = ply >= 2 ? r.white[ply - 1] : r.white[0];
      note.textContent = `${played}${SYMBOL[m.judgement]} is ${m.judgement === 'inaccuracy' ? 'an' : 'a'} ${m.judgement} ` +
        `(White's win chance ${chance(was)} → ${chance(r.white[ply])}). Better was ${best}: ${sanLine(before.fen(), m.line)}`;
    }
  }
}

// White's expected score over the plies, 0 at the bottom; the judged moves
// marked, the ply viewed as a line.
function drawGraph(svg, r, current) {
  const width = Math.max(1, r.plies);
  svg.setAttribute('viewBox', `0 0 ${width} 100`);
  svg.setAttribute('preserveAspectRatio', 'none');
  const y = (x) => (100 - x * 100).toFixed(2);
  const points = r.white.map((x, ply) => `${ply},${y(x)}`).join(' ');
  const area = document.createElementNS(SVG, 'polygon');
  area.setAttribute('points', `0,100 ${points} ${width},100`);
  area.setAttribute('class', 'white-area');
  const middle = document.createElementNS(SVG, 'line');
  Object.entries({ x1: 0, y1: 50, x2: width, y2: 50, class: 'middle' }).forEach(([k, v]) => middle.setAttribute(k, v));
  const marks = r.moves.filter((m) => m.judgement).map((m) => {
    const c = document.createElementNS(SVG, 'line');
    Object.entries({ x1: m.ply, y1: 0, x2: m.ply, y2: 100, class: `mark ${m.judgement}` }).forEach(([k, v]) => c.setAttribute(k, v));
    return c;
  });
  const now = document.createElementNS(SVG, 'line');
  Object.entries({ x1: current, y1: 0, x2: current, y2: 100, class: 'now' }).forEach(([k, v]) => now.setAttribute(k, v));
  svg.replaceChildren(area, middle, ...marks, now);
  svg.setAttribute('aria-label', `White's win chance over ${r.plies} plies`);
}
