// The rules through chess.js: moves in UCI and as typed, and the results
// the rules and the players give a game, each {score, text}.
export const uciToMove = (uci) => ({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
export const moveToUci = (move) => move.from + move.to + (move.promotion ?? '');

// Plays `uci` in the chess.js game `g`: its SAN after its number ("12. Nf3",
// and "12... Nf6" for Black's when `numbered`), or null when it is not legal.
export function numberedMove(g, uci, numbered) {
  const number = g.moveNumber();
  const white = g.turn() === 'w';
  let m;
  try {
    m = g.move(uciToMove(uci));
  } catch {
    return null;
  }
  return white ? `${number}. ${m.san}` : numbered ? `${number}... ${m.san}` : m.san;
}
export const NAMES = { w: 'White', b: 'Black' };
export const other = (side) => (side === 'w' ? 'b' : 'w');
const win = (winner, how) => ({ score: winner === 'w' ? '1-0' : '0-1', text: `${NAMES[winner]} wins ${how}` });

// A side that has only its king, or king and one minor piece, cannot mate
// in the chess.js game `g`.
export function canMate(g, side) {
  const pieces = g.board().flat().filter((p) => p && p.color === side && p.type !== 'k');
  return !(pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === 'n' || pieces[0].type === 'b')));
}

// The result the rules give the position of the chess.js game `g`, or null.
export function resultOf(g) {
  if (g.isCheckmate()) return win(other(g.turn()), 'by checkmate');
  if (g.isStalemate()) return { score: '1/2-1/2', text: 'Draw by stalemate' };
  if (g.isInsufficientMaterial()) return { score: '1/2-1/2', text: 'Draw by insufficient material' };
  if (g.isThreefoldRepetition()) return { score: '1/2-1/2', text: 'Draw by threefold repetition' };
  if (g.isDrawByFiftyMoves()) return { score: '1/2-1/2', text: 'Draw by the fifty-move rule' };
  return null;
}

// The result in `g` when `side` has run out of time.
export function outOfTime(g, side) {
  const winner = other(side);
  return canMate(g, winner) ? win(winner, 'on time')
    : { score: '1/2-1/2', text: `Draw: ${NAMES[side]} ran out of time, ${NAMES[winner]} cannot mate` };
}

export const resigned = (side) => win(other(side), 'by resignation');

// The legal move a typed text names in the chess.js game `position`, in SAN
// (Nf3, exd5, O-O or 0-0, e8=Q) or coordinates (e2e4, e2-e4, e7e8q; a
// promotion without its piece is to a queen); null for none.
export function findMove(position, text) {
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
