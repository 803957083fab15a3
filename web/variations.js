// Side lines in analysis: a move made at an earlier position starts one (or
// follows one that is there), in the main line or in a side line; the move
// list shows each after the move it replaces, in brackets, side lines inside
// side lines too, and each can be viewed, promoted in place of the line it
// leaves or deleted. The page views a side line's position as viewLine
// {path, j}: after move j of the side line at path (lines.js).
import { Chess } from './vendor/chess.js/chess.js';
import { moveToUci } from './game.js';
import { numberedMove } from './rules.js';
import { firstPly } from './lines.js';

const button = (text, data, label) => {
  const b = document.createElement('button');
  b.textContent = text;
  Object.assign(b.dataset, data);
  if (label) b.setAttribute('aria-label', label);
  return b;
};

const samePath = (a, b) => a.length === b.length && a.every((k, i) => k === b[i]);
const pathOf = (text) => text.split('.').map(Number);

// Plays `move` (chess.js form) in the line of the position viewed, in
// analysis: false when it is no legal move there.
export function branch(page, move) {
  const game = page.game;
  let done;
  try {
    done = page.shown().move(move);
  } catch {
    return false;
  }
  const uci = moveToUci(done);
  const { path, j } = page.viewLine ?? { path: [], j: page.viewPly };
  const line = game.lineAt(path);
  // The same move as the line's next is that move; another follows a side
  // line there that begins with it, or starts one.
  if (line.moves[j] === uci) {
    if (path.length) page.viewLine = { path, j: j + 1 };
    else page.viewPly = j + 1 === game.plies ? null : j + 1;
  } else if (path.length && j === line.moves.length) {
    game.extendVariation(path, uci);
    page.viewLine = { path, j: j + 1 };
  } else {
    const found = (line.variations ?? []).findIndex((v) => v.ply === j + 1 && v.moves[0] === uci);
    page.viewLine = { path: found >= 0 ? [...path, found] : game.addVariation(path, j + 1, [uci]), j: 1 };
    page.viewPly = null;
  }
  page.afterChange();
  return true;
}

// The side lines that replace move `ply` of the main line, as list items.
export function variationItems(page, ply) {
  const r = page.record;
  return (r.variations ?? []).flatMap((v, k) => (v.ply === ply ? [lineBox(page, [k], v, page.game.at(ply - 1))] : []));
}

// The side line `v` at `path`, from the position `g` before its first move
// (which it changes): its moves (data-variation its path, data-ply their ply
// in the game) in brackets, each followed by the side lines that replace
// it, and a promote and a delete button.
function lineBox(page, path, v, g) {
  const box = document.createElement('span');
  box.className = 'variation';
  const name = path.join('.');
  const first = firstPly(page.record, path);
  const parts = [];
  let numbered = true;
  v.moves.forEach((uci, i) => {
    const before = g.fen();
    const text = numberedMove(g, uci, numbered);
    if (!text) return;
    numbered = false;
    const b = button(text, { variation: name, ply: String(first + i), move: String(i + 1) }, `side line: ${text}`);
    const viewed = page.viewLine;
    if (viewed && viewed.j === i + 1 && samePath(viewed.path, path)) b.classList.add('current');
    parts.push(b);
    (v.variations ?? []).forEach((w, k) => {
      if (w.ply !== i + 1) return;
      parts.push(lineBox(page, [...path, k], w, new Chess(before)));
      numbered = true;
    });
  });
  const spaced = parts.flatMap((p, i) => (i ? [' ', p] : [p]));
  box.append('(', ...spaced, ') ',
    button('↑', { promote: name }, 'Promote this side line'), ' ',
    button('×', { remove: name }, 'Delete this side line'));
  return box;
}

// The status line while a side line's position is viewed.
export function lineStatus(page) {
  const { path, j } = page.viewLine;
  const g = page.game.atLine(path, j);
  const move = g.history({ verbose: true }).at(-1);
  const number = page.game.atLine(path, j - 1).moveNumber();
  return `Viewing the side line after ${number}${move.color === 'w' ? '.' : '...'} ${move.san} ` +
    `(move ${j} of ${page.game.lineAt(path).moves.length})`;
}

// The move list's side-line buttons: view, promote, delete. True when the
// click was one of them.
export function variationClick(page, target) {
  const b = target.closest('button');
  if (!b) return false;
  const game = page.game;
  if (b.dataset.variation !== undefined) {
    page.viewPly = null;
    page.viewLine = { path: pathOf(b.dataset.variation), j: Number(b.dataset.move) };
  } else if (b.dataset.promote !== undefined) {
    const path = pathOf(b.dataset.promote);
    game.promoteVariation(path);
    // The promoted line's end, in the line it now belongs to.
    const at = path.slice(0, -1);
    page.viewLine = at.length ? { path: at, j: game.lineAt(at).moves.length } : null;
  } else if (b.dataset.remove !== undefined) {
    game.deleteVariation(pathOf(b.dataset.remove));
    page.viewLine = null;
  } else {
    return false;
  }
  page.afterChange();
  return true;
}
