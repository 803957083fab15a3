// Opening names by position: the list of data/openings (ECO code, name,
// moves) played through once into a table keyed by the FEN's first four
// fields, so that a game reached by another order of moves is named too.

// The key of a position: placement, side to move, castling, en passant.
export const positionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

// The table {key: [eco, name]} from the list's TSV texts (eco, name, pgn a
// line, a header first); `Chess` is chess.js's class. Where two lines reach
// one position, the first in the list names it.
export function buildTable(texts, Chess) {
  const table = {};
  for (const text of texts) {
    for (const line of text.split('\n').slice(1)) {
      const [eco, name, pgn] = line.split('\t');
      if (!pgn) continue;
      const g = new Chess();
      for (const san of pgn.replace(/\d+\.\s*/g, ' ').trim().split(/\s+/)) g.move(san);
      table[positionKey(g.fen())] ??= [eco, name];
    }
  }
  return table;
}

// The opening of the line of positions `fens` (the start first): the named
// position latest in it, as {eco, name, ply}; null when none is named.
export function openingOf(table, fens) {
  for (let ply = fens.length - 1; ply >= 0; ply--) {
    const found = table[positionKey(fens[ply])];
    if (found) return { eco: found[0], name: found[1], ply };
  }
  return null;
}

// Openings end early: the walk back starts at most this many plies in.
const OPENING_PLIES = 40;

// The opening after `ply` plies of `moves` (UCI) from `startFen`.
export function openingAt(table, Chess, startFen, moves, ply) {
  if (!table) return null;
  const g = new Chess(startFen);
  const fens = [g.fen()];
  for (const uci of moves.slice(0, Math.min(ply, OPENING_PLIES))) {
    g.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    fens.push(g.fen());
  }
  return openingOf(table, fens);
}
