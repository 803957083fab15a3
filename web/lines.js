// The game record's tree of lines. The record is the main line; each side
// line {ply, moves, comments, nags, variations} replaces move `ply` of the
// line it leaves, from the position before that move, and may have side
// lines of its own. A side line is named by its path, the indices of the
// side lines taken from the main line down to it: [2] is the main line's
// third, [2, 0] the first of that one's. Only the Game (game.js) calls the
// functions that change a line.

export const lineAt = (record, path) => path.reduce((line, k) => line.variations[k], record);

// The moves (UCI) from the game's start to after move `j` of the line at `path`.
export function movesTo(record, path, j) {
  if (!path.length) return record.moves.slice(0, j);
  const v = lineAt(record, path);
  return [...movesTo(record, path.slice(0, -1), v.ply - 1), ...v.moves.slice(0, j)];
}

// The game's ply of the first move of the line at `path`.
export function firstPly(record, path) {
  return path.length ? firstPly(record, path.slice(0, -1)) + lineAt(record, path).ply - 1 : 1;
}

// A new side line of `moves` in place of move `ply` of the line at `path`; its path.
export function addLine(record, path, ply, moves) {
  const parent = lineAt(record, path);
  (parent.variations ??= []).push({ ply, moves });
  return [...path, parent.variations.length - 1];
}

export function extendLine(record, path, uci) {
  lineAt(record, path).moves.push(uci);
}

export function deleteLine(record, path) {
  lineAt(record, path.slice(0, -1)).variations.splice(path.at(-1), 1);
}

// The notes (comments or NAGs by move) of moves after `cut`, renumbered
// from there, and the others.
function splitNotes(notes = {}, cut) {
  const kept = {};
  const moved = {};
  for (const [i, value] of Object.entries(notes)) {
    if (Number(i) > cut) moved[Number(i) - cut] = value;
    else kept[i] = value;
  }
  return [kept, moved];
}

// Notes of a line that starts after move `cut` of another, renumbered for it.
const shifted = (notes = {}, cut) => Object.fromEntries(Object.entries(notes).map(([i, value]) => [Number(i) + cut, value]));

// The side line at `path` takes the place of the line it leaves from its ply
// on, with its notes and side lines; that line's moves from there, with
// theirs and the side lines that leave them, become a side line in its place.
export function promoteLine(record, path) {
  const parent = lineAt(record, path.slice(0, -1));
  const k = path.at(-1);
  const v = parent.variations[k];
  const cut = v.ply - 1;
  const [comments, tailComments] = splitNotes(parent.comments, cut);
  const [nags, tailNags] = splitNotes(parent.nags, cut);
  const later = (parent.variations ?? []).filter((w) => w.ply > v.ply).map((w) => ({ ...w, ply: w.ply - cut }));
  const tail = { ply: v.ply, moves: parent.moves.slice(cut) };
  setNotes(tail, { comments: tailComments, nags: tailNags, variations: later });
  const own = shifted(v.comments, cut);
  if (own[cut] && comments[cut]) own[cut] = `${comments[cut]} ${own[cut]}`;
  parent.moves = [...parent.moves.slice(0, cut), ...v.moves];
  setNotes(parent, {
    comments: { ...comments, ...own },
    nags: { ...nags, ...shifted(v.nags, cut) },
    variations: [
      ...parent.variations.filter((w) => w.ply <= v.ply).map((w) => (w === v ? tail : w)),
      ...(v.variations ?? []).map((w) => ({ ...w, ply: w.ply + cut })),
    ],
  });
}

// A line keeps only the notes it has: one without is as a game played on the page.
function setNotes(line, notes) {
  for (const [key, value] of Object.entries(notes)) {
    if (Object.keys(value).length) line[key] = value;
    else delete line[key];
  }
}

// Drops the notes and side lines of `line` that belong to its moves after `ply`.
export function dropNotesAfter(line, ply) {
  for (const key of ['comments', 'nags']) {
    for (const i of Object.keys(line[key] ?? {})) if (Number(i) > ply) delete line[key][i];
  }
  if (line.variations) line.variations = line.variations.filter((v) => v.ply <= ply);
}
