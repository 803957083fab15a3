// What the page shows of its state: the board, the clocks' places, the move
// list, the status line and which buttons can be used. It reads the game and
// writes nothing of it.
import { COLOR } from './board.js';
import { exportText } from './transfer.js';
import { setStatus } from './messages.js';

const $ = (id) => document.getElementById(id);

function statusText(page) {
  const { game, record: r, engine, viewPly } = page;
  if (engine.ended !== null) return `The engine has stopped (${engine.ended}): reload the page to start it again`;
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
  const current = page.viewPly ?? history.length;
  list.replaceChildren(
    ...history.map((move, i) => {
      const b = document.createElement('button');
      const white = move.color === 'w';
      b.textContent = move.san;
      b.setAttribute('aria-label', `${number}${white ? '.' : '...'} ${white ? 'White' : 'Black'}: ${move.san}`);
      b.dataset.ply = String(i + 1);
      b.className = `move ${white ? 'white' : 'black'}${current === i + 1 ? ' current' : ''}`;
      if (current === i + 1) b.setAttribute('aria-current', 'true');
      b.dataset.number = white ? `${number}.` : i === 0 ? `${number}...` : '';
      if (!white) number++;
      return b;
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

export function render(page) {
  const { game, record: r } = page;
  const orientation = drawBoard(page);
  page.clocks.place(orientation);
  drawMoves(page);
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
