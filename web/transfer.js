// Games and positions in and out: a FEN set up, a PGN loaded, and the PGN or
// FEN of what is shown copied out.
import { Chess, validateFen } from './vendor/chess.js/chess.js';
import { Game } from './game.js';
import { chessJsReason, engineReason, refusalText } from './refusals.js';
import { confirmDiscard, notify } from './messages.js';

const $ = (id) => document.getElementById(id);

export async function setUpFen(page) {
  const fen = $('fen-input').value.trim().replace(/\s+/g, ' ');
  const check = validateFen(fen);
  if (!check.ok) {
    notify(refusalText(chessJsReason(check.error)));
    return;
  }
  if (new Chess(fen).isGameOver()) {
    notify(refusalText('the game is already over in that position'));
    return;
  }
  await page.searches.cancel();
  const refusal = await page.engine.tryPosition(`position fen ${fen}`);
  if (refusal || !confirmDiscard(page.game)) {
    page.afterChange();
    if (refusal) notify(refusalText(engineReason(refusal)));
    return;
  }
  // During analysis the new position is analysed in turn.
  const r = page.record;
  await page.newGame(r.human, fen, r.analysing && !r.analysisStopped);
}

export async function loadPgn(page, text) {
  let parsed;
  try {
    parsed = Game.parsePgn(text);
  } catch (e) {
    notify(`PGN refused: ${e.message}`);
    return;
  }
  if (!confirmDiscard(page.game)) return;
  await page.searches.cancel();
  page.board.cancelInput();
  page.game.adopt(parsed);
  page.viewPly = null;
  page.best = null;
  page.analysis.clear();
  page.engine.send('ucinewgame');
  page.afterChange();
  notify(`Game loaded, ${parsed.moves.length} plies: browse it, Analyse it, or Resume game to play on`);
}

export function exportText(page, kind) {
  return kind === 'pgn' ? page.game.pgn() : page.shown().fen();
}

export function exportTo(page, kind) {
  page.exported = kind;
  const box = $('export');
  box.hidden = false;
  box.value = exportText(page, kind);
  box.select();
  navigator.clipboard?.writeText(box.value).catch(() => {});
}
