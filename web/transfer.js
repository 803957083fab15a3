// Games and positions in and out: a FEN set up, a PGN loaded, and the PGN or
// FEN of what is shown copied out.
import { Chess, validateFen } from './vendor/chess.js/chess.js';
import { gamePgn, parsePgn, countNotes } from './pgn.js';
import { chessJsReason, engineReason, refusalText } from './refusals.js';
import { ask, askSide, confirmDiscard, inform, notify } from './messages.js';
import { pgnNotes } from './review.js';
import { openingAt } from './openings.js';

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
  const side = await askSide('Set up this position: which side do you take?', [{ value: 'analyse', label: 'Just analyse' }]);
  if (!side) {
    page.afterChange();
    return;
  }
  // Analysed, the side on move is the player's, and the engine never moves.
  const analysing = side === 'analyse';
  await page.newGame(analysing ? fen.split(' ')[1] : side, fen, analysing);
}

export async function loadPgn(page, text) {
  let parsed;
  try {
    parsed = parsePgn(text);
  } catch (e) {
    notify(`PGN refused: ${e.message}`);
    return;
  }
  if (!confirmDiscard(page.game)) return;
  const named = (side, colour) => (parsed.players[side] === '?' ? colour : `${colour} (${parsed.players[side]})`);
  const side = await ask('Open the game from whose side?', [{ value: 'w', label: named('w', 'White') }, { value: 'b', label: named('b', 'Black') }]);
  if (!side) return;
  await page.searches.cancel();
  page.board.cancelInput();
  page.game.adopt(parsed, side);
  page.viewPly = null;
  page.best = null;
  page.analysis.clear();
  page.engine.send('ucinewgame');
  page.afterChange();
  const { variations, comments } = countNotes(parsed);
  const kept = [plural(variations, 'side line'), plural(comments, 'comment')].filter(Boolean).join(' and ');
  const result = page.record.result;
  const then = result ? `it ended ${result.score}; browse it or Analyse it` : 'browse it, Analyse it, or Resume game to play on';
  inform(`Game loaded, ${parsed.moves.length} plies${kept ? ` (${kept} kept with it)` : ''}: ${then}`);
}

function plural(n, word) {
  return n === 0 ? '' : `${n} ${word}${n === 1 ? '' : 's'}`;
}

export function exportText(page, kind) {
  if (kind !== 'pgn') return page.shown().fen();
  const r = page.record;
  const opening = openingAt(page.openings, Chess, r.startFen, r.moves, r.moves.length);
  return gamePgn(page.game, new Date(), { notes: pgnNotes(page.review?.core, r), opening });
}

export function exportTo(page, kind) {
  page.exported = kind;
  const box = $('export');
  box.hidden = false;
  box.value = exportText(page, kind);
  box.select();
  navigator.clipboard?.writeText(box.value).catch(() => {});
}
