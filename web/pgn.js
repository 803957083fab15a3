// A game in PGN, both ways. Read: chess.js takes the main line and the tags,
// and the movetext is read here as a tree, the main line with its comments,
// NAGs and side lines (recursively), in the shape of the game record
// (game.js). Written: the game with the page's tags, and its move text with
// the record's notes and side lines and the review's evaluations and NAGs.
import { Chess } from './vendor/chess.js/chess.js';
import { moveToUci, uciToMove } from './game.js';
import { FULL_ELO, levelOf } from './levels.js';

const SUFFIX_NAGS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };
const TOKEN = /\{[^}]*\}?|;[^\n]*|\(|\)|\$\d+|1-0|0-1|1\/2-1\/2|\*|\d+\.*|[^\s(){};$]+/g;

function note(line, key, i, value) {
  line[key] ??= {};
  if (key === 'comments') line.comments[i] = line.comments[i] ? `${line.comments[i]} ${value}` : value;
  else (line.nags[i] ??= []).push(value);
}

// Reads one line from `tokens` at `at.i` up to its closing bracket or the
// end, from the position `fen`. Throws on a move that is not legal there.
function readLine(tokens, at, fen, label) {
  const line = { moves: [] };
  const before = [fen]; // the position before each move of the line, and after the last
  const chess = new Chess(fen);
  while (at.i < tokens.length) {
    const t = tokens[at.i++];
    if (t === ')') return line;
    if (t === '(') {
      const ply = line.moves.length;
      if (ply === 0) throw new Error(`a side line in ${label} has no move to stand for`);
      const side = readLine(tokens, at, before[ply - 1], 'a side line');
      (line.variations ??= []).push({ ply, ...side });
    } else if (t[0] === '{' || t[0] === ';') {
      const text = t.replace(/^[{;]|}$/g, '').trim();
      if (text) note(line, 'comments', line.moves.length, text);
    } else if (t[0] === '$') {
      if (line.moves.length) note(line, 'nags', line.moves.length, Number(t.slice(1)));
    } else if (/^(1-0|0-1|1\/2-1\/2|\*|\d+\.*)$/.test(t)) {
      continue;
    } else {
      const [, san, suffix] = t.match(/^(.*?)([!?]{1,2})?$/);
      let done;
      try {
        done = chess.move(san);
      } catch {
        throw new Error(`${label} has a move that is not legal there: ${t}`);
      }
      line.moves.push(moveToUci(done));
      before.push(chess.fen());
      if (suffix && SUFFIX_NAGS[suffix]) note(line, 'nags', line.moves.length, SUFFIX_NAGS[suffix]);
    }
  }
  return line;
}

// The tree of the movetext of `text` (its tags left out), from `startFen`.
export function readMovetext(text, startFen) {
  const movetext = text.replace(/^\s*\[[^\]]*\]\s*$/gm, '');
  return readLine(movetext.match(TOKEN) ?? [], { i: 0 }, startFen, 'the game');
}

// How many side lines and comments a line holds, its side lines' included.
export function countNotes(line) {
  let variations = 0;
  let comments = Object.keys(line.comments ?? {}).length;
  for (const v of line.variations ?? []) {
    const inner = countNotes(v);
    variations += 1 + inner.variations;
    comments += inner.comments;
  }
  return { variations, comments };
}

const WINNERS = { '1-0': 'White wins', '0-1': 'Black wins', '1/2-1/2': 'Draw' };

// The result a PGN gives a game ({score, text}, as the record keeps one):
// its Result tag, else the end of its movetext; its Termination tag says
// why. Null for a game not finished ("*").
function pgnResult(headers, text) {
  const end = text.replace(/^\s*\[[^\]]*\]\s*$/gm, '').replace(/\{[^}]*\}?|;[^\n]*/g, '').trim().split(/\s+/).at(-1);
  const score = WINNERS[headers.Result] ? headers.Result : WINNERS[end] ? end : null;
  return score && { score, text: headers.Termination || WINNERS[score] };
}

// Reads PGN text: the game's start, its moves, its players, its result and
// its notes (comments, NAGs, side lines). Throws with a reason on text that
// is no game.
export function parsePgn(text) {
  const g = new Chess();
  try {
    g.loadPgn(text.trim());
  } catch (e) {
    throw new Error(`that PGN cannot be read: ${e.message.replace(/^Invalid .*?: /, '')}`);
  }
  const history = g.history({ verbose: true });
  const startFen = history.length ? history[0].before : g.fen();
  const headers = g.getHeaders();
  const players = { w: headers.White || '?', b: headers.Black || '?' };
  let notes;
  try {
    notes = readMovetext(text, startFen);
  } catch (e) {
    throw new Error(`that PGN cannot be read: ${e.message}`);
  }
  const { comments, nags, variations } = notes;
  const result = pgnResult(headers, text);
  return { startFen, moves: history.map(moveToUci), players, result, comments, nags, variations };
}

// ---- the move text written ----

// The words of `moves` (UCI) from `chess` (changed: it ends after them),
// with the notes of each move and, before the next, the side lines of
// `variations` that replace it.
function lineWords(chess, moves, { notes = [], comments = {}, nags = {}, variations = [] } = {}) {
  const words = comments[0] ? [`{ ${comments[0]} }`] : [];
  let numbered = true;
  moves.forEach((uci, i) => {
    const before = chess.fen();
    const number = chess.moveNumber();
    const white = chess.turn() === 'w';
    const m = chess.move(uciToMove(uci));
    if (white || numbered) words.push(white ? `${number}.` : `${number}...`);
    words.push(m.san);
    numbered = false;
    for (const n of [...(nags[i + 1] ?? []), ...(notes[i]?.nag ? [notes[i].nag] : [])]) words.push(`$${n}`);
    const comment = [notes[i]?.comment, comments[i + 1]].filter(Boolean).join(' ');
    if (comment) {
      words.push(`{ ${comment} }`);
      numbered = true;
    }
    for (const v of variations.filter((l) => l.ply === i + 1)) {
      words.push('(', ...lineWords(new Chess(before), v.moves, v), ')');
      numbered = true;
    }
  });
  return words;
}

// The move text of the record, in lines of at most 79 characters.
function moveText(record, notes, result) {
  const words = [...lineWords(new Chess(record.startFen), record.moves, {
    notes: notes ?? [], comments: record.comments, nags: record.nags, variations: record.variations,
  }), result];
  const out = [''];
  for (const w of words) {
    const glued = w === ')' || out.at(-1).endsWith('(');
    if (!glued && out.at(-1) && out.at(-1).length + 1 + w.length > 79) out.push('');
    out[out.length - 1] += (out.at(-1) && !glued ? ' ' : '') + w;
  }
  return out.join('\n');
}

// The game (a Game) in PGN, dated `date`; `notes` (from the review) for each
// ply its {comment, nag}, `opening` {eco, name} for the tags.
export function gamePgn(game, date = new Date(), { notes = null, opening = null } = {}) {
  const r = game.record;
  const g = game.at();
  const c = game.control;
  const level = levelOf(r.level);
  g.setHeader('Event', 'TARVIK in the browser');
  g.setHeader('Date', date.toISOString().slice(0, 10).replaceAll('-', '.'));
  g.setHeader('White', game.playerName('w'));
  g.setHeader('Black', game.playerName('b'));
  if (!r.players) g.setHeader(r.human === 'w' ? 'BlackElo' : 'WhiteElo', String(level ? level.elo : FULL_ELO));
  // PGN's own forms: "300" or "300+5"; a fixed time a move has none, so
  // its tag says "-" and a tag of the page's own gives the time.
  if (c.movetime) {
    g.setHeader('TimeControl', '-');
    g.setHeader('TimePerMove', `${c.movetime / 1000} s`);
  } else {
    g.setHeader('TimeControl', c.inc ? `${c.base / 1000}+${c.inc / 1000}` : `${c.base / 1000}`);
  }
  g.setHeader('Result', r.result?.score ?? '*');
  if (r.result) g.setHeader('Termination', r.result.text);
  if (opening) {
    g.setHeader('ECO', opening.eco);
    g.setHeader('Opening', opening.name);
  }
  if (notes) g.setHeader('Annotator', 'TARVIK');
  if (!notes && !r.variations?.length && !r.comments && !r.nags) return g.pgn();
  const head = g.pgn().split('\n\n')[0];
  return `${head}\n\n${moveText(r, notes, r.result?.score ?? '*')}`;
}
