// Side lines in analysis: a move made at an earlier position starts one (or
// follows one that is there), the move list shows each after the move it
// replaces, in brackets, and a side line can be viewed, promoted to the main
// line or deleted. The page views a side line's position as viewLine
// {k, j}: after move j of side line k.
import { moveToUci } from './game.js';

const button = (text, data, label) => {
  const b = document.createElement('button');
  b.textContent = text;
  Object.assign(b.dataset, data);
  if (label) b.setAttribute('aria-label', label);
  return b;
};

// Plays `move` (chess.js form) in the line of the position viewed, in
// analysis: false when it is no legal move there.
export function branch(page, move) {
  const game = page.game;
  const shown = page.shown();
  let done;
  try {
    done = shown.move(move);
  } catch {
    return false;
  }
  const uci = moveToUci(done);
  const line = page.viewLine;
  if (line) {
    const v = game.variations[line.k];
    if (v.moves[line.j] === uci) {
      page.viewLine = { k: line.k, j: line.j + 1 };
    } else if (line.j === v.moves.length) {
      game.extendVariation(line.k, uci);
      page.viewLine = { k: line.k, j: line.j + 1 };
    } else {
      // Off a side line's middle: a side line of its own from the same ply.
      page.viewLine = { k: game.addVariation(v.ply, [...v.moves.slice(0, line.j), uci]), j: line.j + 1 };
    }
  } else {
    const ply = page.viewPly + 1; // the move replaced
    const found = game.variations.findIndex((v) => v.ply === ply && v.moves[0] === uci);
    if (game.record.moves[ply - 1] === uci) {
      page.viewPly = ply === game.plies ? null : ply;
    } else {
      page.viewLine = { k: found >= 0 ? found : game.addVariation(ply, [uci]), j: 1 };
      page.viewPly = null;
    }
  }
  page.afterChange();
  return true;
}

// The side lines that replace move `ply` of the main line, as list items:
// their moves (data-variation, data-ply their ply in the game) in brackets,
// with a promote and a delete button.
export function variationItems(page, ply) {
  const game = page.game;
  const items = [];
  game.variations.forEach((v, k) => {
    if (v.ply !== ply) return;
    const box = document.createElement('span');
    box.className = 'variation';
    const g = game.at(v.ply - 1);
    const parts = [];
    v.moves.forEach((uci, i) => {
      const number = g.moveNumber();
      const white = g.turn() === 'w';
      let m;
      try {
        m = g.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      } catch {
        return;
      }
      const text = white ? `${number}. ${m.san}` : i === 0 ? `${number}... ${m.san}` : m.san;
      const b = button(text, { variation: String(k), ply: String(v.ply + i), move: String(i + 1) }, `side line: ${text}`);
      if (page.viewLine?.k === k && page.viewLine.j === i + 1) b.classList.add('current');
      parts.push(b);
    });
    const spaced = parts.flatMap((p, i) => (i ? [' ', p] : [p]));
    box.append('(', ...spaced, ') ',
      button('↑', { promote: String(k) }, 'Promote this side line'), ' ',
      button('×', { remove: String(k) }, 'Delete this side line'));
    items.push(box);
  });
  return items;
}

// The status line while a side line's position is viewed.
export function lineStatus(page) {
  const { k, j } = page.viewLine;
  const g = page.game.atLine(k, j);
  const move = g.history({ verbose: true }).at(-1);
  const number = page.game.atLine(k, j - 1).moveNumber();
  return `Viewing the side line after ${number}${move.color === 'w' ? '.' : '...'} ${move.san} ` +
    `(move ${j} of ${page.game.variations[k].moves.length})`;
}

// The move list's side-line buttons: view, promote, delete. True when the
// click was one of them.
export function variationClick(page, target) {
  const b = target.closest('button');
  if (!b) return false;
  const game = page.game;
  if (b.dataset.variation !== undefined) {
    page.viewPly = null;
    page.viewLine = { k: Number(b.dataset.variation), j: Number(b.dataset.move) };
  } else if (b.dataset.promote !== undefined) {
    game.promoteVariation(Number(b.dataset.promote));
    page.viewLine = null;
  } else if (b.dataset.remove !== undefined) {
    game.deleteVariation(Number(b.dataset.remove));
    page.viewLine = null;
  } else {
    return false;
  }
  page.afterChange();
  return true;
}
