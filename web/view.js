// What the page shows of its state: the board, the clocks' places, the move
// list, the status line and which buttons can be used. It reads the game and
// writes nothing of it.
import { COLOR } from './board.js';
import { exportText } from './transfer.js';
import { setStatus } from './messages.js';
import { reviewOf } from './review.js';
import { openingAt } from './openings.js';
import { lineStatus, variationItems } from './variations.js';
import { Chess } from './vendor/chess.js/chess.js';

const $ = (id) => document.getElementById(id);

function statusText(page) {
  const { game, record: r, engine, viewPly } = page;
  if (engine.ended !== null) return `The engine has stopped (${engine.ended}): reload the page to start it again`;
  if (page.viewLine) return lineStatus(page);
  if (viewPly !== null) {
    const total = `ply ${viewPly} of ${game.plies}`;
    if (viewPly === 0) return `Viewing the starting position (${total})`;
    return `Viewing the position after ${game.moveName(viewPly)} (${total})`;
  }
  const result = r.result ? `${r.result.text} (${r.result.score})` : null;
  if (result && !r.analysing) return result;
  if (!page.searches.ready) return 'Starting the engine…';
  const shown = game.chess;
  if (r.analysing) {
    const state = shown.isGameOver() ? 'Analysis: the game is over in this position'
      : r.analysisStopped ? 'Analysis stopped' : 'Analysing…';
    return result ? `${state} (the game: ${result})` : state;
  }
  const check = shown.isCheck() ? ' (check)' : '';
  return game.turn === r.human ? `Your move${check}` : `TARVIK is thinking${check}…`;
}

// Draws the position shown; returns the colour at the bottom.
export function drawBoard(page) {
  const r = page.record;
  const shown = page.shown();
  const last = shown.history({ verbose: true }).at(-1);
  let check = null;
  if (shown.isCheck()) {
    for (const row of shown.board()) for (const p of row) if (p && p.type === 'k' && p.color === shown.turn()) check = p.square;
  }
  const orientation = r.flipped ? COLOR.black : COLOR.white;
  page.board.draw({
    fen: shown.fen(), last: last ? [last.from, last.to] : null, check, orientation,
    arrow: r.analysing ? page.best : null,
  });
  return orientation;
}

function drawMoves(page) {
  const list = $('moves');
  const history = page.game.chess.history({ verbose: true });
  let number = Number(page.record.startFen.split(' ')[5]) || 1;
  const current = page.viewLine ? -1 : page.viewPly ?? history.length;
  const reviewed = reviewOf(page.review?.core, page.record);
  let afterLine = false;
  list.replaceChildren(
    ...history.flatMap((move, i) => {
      const b = document.createElement('button');
      const white = move.color === 'w';
      b.textContent = move.san;
      b.setAttribute('aria-label', `${number}${white ? '.' : '...'} ${white ? 'White' : 'Black'}: ${move.san}`);
      b.dataset.ply = String(i + 1);
      const judgement = reviewed?.moves[i]?.judgement;
      if (judgement) {
        b.dataset.judgement = judgement;
        b.setAttribute('aria-label', `${b.getAttribute('aria-label')}, ${judgement}`);
      }
      b.className = `move ${white ? 'white' : 'black'}${current === i + 1 ? ' current' : ''}`;
      if (current === i + 1) b.setAttribute('aria-current', 'true');
      b.dataset.number = white ? `${number}.` : i === 0 || afterLine ? `${number}...` : '';
      if (!white) number++;
      // The side lines in place of this move follow it.
      const lines = variationItems(page, i + 1);
      afterLine = lines.length > 0;
      return [b, ...lines];
    }),
  );
  // The list box scrolls to the move shown, and nothing around it does
  // (scrollIntoView would scroll the page too).
  const shown = list.querySelector('.current');
  if (shown) {
    const top = list.getBoundingClientRect().top + list.clientTop;
    const item = shown.getBoundingClientRect();
    if (item.top < top) list.scrollTop -= top - item.top;
    else if (item.bottom > top + list.clientHeight) list.scrollTop += item.bottom - top - list.clientHeight;
  }
}

// The opening of the position viewed, by ECO code and name; the game's own
// (that of its last position) in the title.
function drawOpening(page) {
  const r = page.record;
  const opening = openingAt(page.openings, Chess, r.startFen, r.moves, page.viewPly ?? page.game.plies);
  const games = openingAt(page.openings, Chess, r.startFen, r.moves, page.game.plies);
  const box = $('opening');
  box.textContent = opening ? `${opening.eco} ${opening.name}` : '';
  box.title = games ? `The game: ${games.eco} ${games.name}` : '';
  if (opening) box.dataset.eco = opening.eco;
  else delete box.dataset.eco;
}

export function render(page) {
  const { game, record: r } = page;
  const orientation = drawBoard(page);
  page.clocks.place(orientation);
  drawMoves(page);
  drawOpening(page);
  page.review?.render();
  setStatus(statusText(page));
  $('fen').value = page.shown().fen();
  $('control').value = r.control;
  if ([...$('level').options].some((o) => o.value === String(r.level))) $('level').value = String(r.level);
  const playing = !r.analysing && !r.result && page.searches.ready;
  $('analyse').disabled = r.analysing && !r.analysisStopped;
  $('stop').disabled = !r.analysing || r.analysisStopped;
  // A finished game is analysed, never played on or taken back.
  $('resume').disabled = !r.analysing || Boolean(r.result);
  $('move-now').disabled = !game.engineToMove();
  $('take-back').disabled = game.plies === 0 || Boolean(r.result);
  $('resign').disabled = !playing;
  $('offer-draw').disabled = !playing;
  $('rematch').disabled = !r.result;
  $('evalbar').hidden = !r.analysing;
  // The bar turns with the board: the side at the bottom fills from the bottom.
  $('evalbar').dataset.orientation = orientation === COLOR.black ? 'black' : 'white';
  if (page.exported) $('export').value = exportText(page, page.exported);
}
