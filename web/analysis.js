// The engine's view of a position: the evaluation bar (from White's side),
// the best lines in SAN (MultiPV, best first), and the thinking as it comes,
// all for the position that a search was started on.
import { Chess } from './vendor/chess.js/chess.js';
import { parseInfo } from './engine.js';
import { numberedMove } from './rules.js';

const THINKING_LINES = 8;

// A score from the side to move's view, turned to White's: {cp} or {mate}.
export function whiteScore(score, turn) {
  const sign = turn === 'w' ? 1 : -1;
  return score.kind === 'mate' ? { mate: score.value * sign } : { cp: score.value * sign };
}

// "+0.35" in pawns from White's side, or "White mates in 3".
export function scoreText(score, turn) {
  const s = whiteScore(score, turn);
  if (s.mate !== undefined) return `${s.mate > 0 ? 'White' : 'Black'} mates in ${Math.max(1, Math.abs(s.mate))}`;
  const pawns = s.cp / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// "#3", "#-3", or "+0.35": the short form of the bar and the lines.
function shortScore(score, turn) {
  const s = whiteScore(score, turn);
  if (s.mate !== undefined) return `#${s.mate > 0 ? '' : '-'}${Math.max(1, Math.abs(s.mate))}`;
  return (s.cp > 0 ? '+' : '') + (s.cp / 100).toFixed(2);
}

// The line in SAN from `fen`, up to the first move that is not legal there.
export function sanLine(fen, pv) {
  const g = new Chess(fen);
  const out = [];
  for (const uci of pv) {
    const text = numberedMove(g, uci, out.length === 0);
    if (!text) break;
    out.push(text);
  }
  return out.join(' ');
}

export class AnalysisView {
  // elements: {bar, fill, barText, lines, thinking}; onBest(uci or null)
  // hears of the best move, onPick(uci) of a line clicked.
  constructor(elements, { onBest, onPick }) {
    this.el = elements;
    this.onBest = onBest;
    this.fen = null;
    this.rows = []; // by multipv index - 1: {score, pv}
    elements.lines.addEventListener('click', (e) => {
      const line = e.target.closest('[data-move]');
      if (line) onPick(line.dataset.move);
    });
  }

  // A new search on `fen` begins: what was shown goes.
  start(fen) {
    this.fen = fen;
    this.rows = [];
    this.el.lines.replaceChildren();
    this.el.thinking.replaceChildren();
    this.setBar(null);
    this.onBest(null);
  }

  clear() {
    this.start(null);
  }

  info(line) {
    if (!this.fen) return;
    const info = parseInfo(line);
    if (!info.pv || !info.score || info.pv.length === 0) return;
    const turn = this.fen.split(' ')[1];
    const index = (info.multipv ?? 1) - 1;
    if (index === 0) this.thinkingRow(info, turn);
    if (info.bound) return; // a bound is no line's score
    this.rows[index] = { score: info.score, pv: info.pv };
    this.rows.length = Math.max(this.rows.length, index + 1);
    // A root move has one line: another line of the same move is left over
    // from an earlier iteration (or a slip of the engine's), and goes.
    this.rows.forEach((r, j) => {
      if (r && j !== index && r.pv[0] === info.pv[0]) delete this.rows[j];
    });
    if (index === 0) {
      this.setBar(info.score, turn);
      this.onBest(info.pv[0]);
    }
    this.drawLines(turn);
  }

  thinkingRow(info, turn) {
    const nps = info.nps >= 1e6 ? `${(info.nps / 1e6).toFixed(2)} Mnps` : `${Math.round((info.nps ?? 0) / 1000)} knps`;
    const row = document.createElement('div');
    row.className = 'info';
    row.textContent = `depth ${info.depth}  ${scoreText(info.score, turn)}  ${nps}  ${sanLine(this.fen, info.pv)}`;
    this.el.thinking.prepend(row);
    while (this.el.thinking.children.length > THINKING_LINES) this.el.thinking.lastChild.remove();
  }

  // The rows are written over in place: a row replaced between a press and
  // its release would take the click away from the line the hand chose.
  drawLines(turn) {
    const rows = this.rows.filter(Boolean);
    const list = this.el.lines;
    while (list.children.length > rows.length) list.lastChild.remove();
    rows.forEach((r, k) => {
      let row = list.children[k];
      if (!row) {
        row = document.createElement('button');
        row.className = 'line';
        const score = document.createElement('span');
        score.className = 'score';
        const moves = document.createElement('span');
        moves.className = 'san';
        row.append(score, ' ', moves);
        list.append(row);
      }
      row.dataset.move = r.pv[0];
      row.querySelector('.score').textContent = shortScore(r.score, turn);
      row.querySelector('.san').textContent = sanLine(this.fen, r.pv);
    });
  }

  // A position where the game is over: the bar shows its result, all of
  // it to the winner, half each for a draw.
  showResult(score) {
    const { bar, fill, barText } = this.el;
    const share = score === '1-0' ? 1 : score === '0-1' ? 0 : 0.5;
    bar.dataset.score = score;
    fill.style.height = `${share * 100}%`;
    barText.textContent = score === '1/2-1/2' ? '½-½' : score;
    bar.classList.toggle('black-ahead', share < 0.5);
    bar.setAttribute('aria-label', `The game is over: ${score}`);
  }

  // The win-chance model (review-core.js's functions) that the bar shows;
  // until it has one, a plain curve of the score.
  useModel(core, material) {
    this.core = core;
    this.material = material;
  }

  // White's expected score for a score of the side to move, 0 to 1.
  whiteShare(score, turn) {
    const s = whiteScore(score, turn);
    if (!this.core) return 1 / (1 + Math.exp(-s.cp / 250));
    const cp = score.kind === 'mate' ? Math.sign(score.value || -1) * 100000 : score.value;
    const x = this.core.expected(this.core.wdl(cp, this.material(new Chess(this.fen))));
    return turn === 'w' ? x : 1 - x;
  }

  // The bar's white part is White's win chance (wins and half the draws).
  setBar(score, turn) {
    const { bar, fill, barText } = this.el;
    if (!score) {
      bar.dataset.score = '';
      fill.style.height = '50%';
      barText.textContent = '';
      return;
    }
    const s = whiteScore(score, turn);
    let share;
    if (s.mate !== undefined) {
      bar.dataset.score = `#${s.mate > 0 ? '' : '-'}${Math.max(1, Math.abs(s.mate))}`;
      share = s.mate > 0 ? 1 : 0;
    } else {
      bar.dataset.score = String(s.cp);
      share = this.whiteShare(score, turn);
    }
    fill.style.height = `${(share * 100).toFixed(1)}%`;
    barText.textContent = shortScore(score, turn).replace(/^\+/, '');
    // The figure sits at the end of the side ahead.
    bar.classList.toggle('black-ahead', share < 0.5);
    bar.setAttribute('aria-label', `Evaluation ${scoreText(score, turn)}`);
  }
}
