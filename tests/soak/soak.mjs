// The soak: many fast games of TARVIK against itself (each engine in its own
// directory) and against Fairy-Max, every move checked by the referee with
// chess.js. Prints games, results, illegal moves, crashes, hangs and the
// longest game; exits non-zero when any of those counts, or that of a wrong
// announcement of mate or stalemate, is not 0.
// Environment: TARVIK (the engine), SOAK_GAMES (200), SOAK_JOBS (2).
import { Chess } from 'chess.js';
import { FairymaxPlayer, TarvikPlayer, fairymaxPath, playGame } from '../e2e/lib/referee.mjs';
import { killAll } from '../e2e/lib/engine.mjs';

const GAMES = Number(process.env.SOAK_GAMES ?? 200);
const JOBS = Number(process.env.SOAK_JOBS ?? 2);
const MAX_PLIES = 300;
// st 0 stops TARVIK's search at its first clock test, a tenth of a second of
// processor time; Fairy-Max gets a second at most and four plies of depth.
const TARVIK_TIME = 'st 0';
const FAIRYMAX_TIME = 'st 1\nsd 4';
// Generous for a move that takes a tenth of a second: past it, a hang.
const MOVE_TIMEOUT = 20000;

let seed = 20260;
function random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % n;
}

// A random opening of 2 to 8 plies, so that no two games start alike.
function opening() {
  const chess = new Chess();
  const plies = 2 + random(7);
  for (let i = 0; i < plies; i++) {
    const moves = chess.moves();
    chess.move(moves[random(moves.length)]);
  }
  return chess.history();
}

function classify(error) {
  const text = String(error?.message ?? error);
  if (/not a legal move|refused a move/.test(text)) return 'illegal';
  if (/timed out|did not end within/.test(text)) return 'hang';
  if (/did not announce/.test(text)) return 'announcement';
  return 'crash';
}

const fairymax = fairymaxPath();
const plan = [];
for (let i = 0; i < GAMES; i++) {
  const kind = i % 2 === 0 || !fairymax ? 'self' : 'fairymax';
  plan.push({ index: i + 1, kind, tarvikWhite: i % 4 < 2, moves: opening() });
}

const tally = { games: 0, self: 0, fairymax: 0, illegal: 0, crash: 0, hang: 0, announcement: 0 };
const results = { self: {}, tarvik: { win: 0, draw: 0, loss: 0 } };
const reasons = {};
let longest = { plies: 0 };
const failures = [];

async function playOne(g) {
  const tarvik = (name) => new TarvikPlayer(name, { timeCommand: TARVIK_TIME, moveTimeout: MOVE_TIMEOUT });
  let white, black;
  if (g.kind === 'self') {
    white = tarvik(`soak${g.index}w`);
    black = tarvik(`soak${g.index}b`);
  } else {
    const t = tarvik(`soak${g.index}t`);
    const f = new FairymaxPlayer(`soak${g.index}f`, { timeCommand: FAIRYMAX_TIME, moveTimeout: MOVE_TIMEOUT });
    [white, black] = g.tarvikWhite ? [t, f] : [f, t];
  }
  try {
    const game = await playGame({ white, black, moves: g.moves, maxPlies: MAX_PLIES });
    tally.games++;
    tally[g.kind]++;
    reasons[game.reason.replace(/soak\d+\w /, '')] = (reasons[game.reason.replace(/soak\d+\w /, '')] ?? 0) + 1;
    const plies = g.moves.length + game.moves.length;
    if (plies > longest.plies) longest = { plies, index: g.index, kind: g.kind, result: game.result, reason: game.reason };
    if (g.kind === 'self') {
      results.self[game.result] = (results.self[game.result] ?? 0) + 1;
    } else {
      const p = game.result === '1/2-1/2' || game.result === '*' ? 'draw'
        : (game.result === '1-0') === g.tarvikWhite ? 'win' : 'loss';
      results.tarvik[p]++;
    }
    for (const side of ['white', 'black']) {
      if (game.exit[side] !== 0) {
        const player = side === 'white' ? white : black;
        if (player instanceof TarvikPlayer) {
          tally.crash++;
          failures.push(`game ${g.index}: ${side} ended with status ${game.exit[side]}`);
        }
      }
    }
  } catch (error) {
    tally.games++;
    tally[g.kind]++;
    const kind = classify(error);
    tally[kind]++;
    failures.push(`game ${g.index} (${g.kind}, ${kind}): ${String(error?.message ?? error).slice(0, 600)}`);
    for (const p of [white, black]) p.engine?.kill();
  }
  if (tally.games % 10 === 0) {
    console.log(`  ${tally.games} games, ${tally.illegal} illegal, ${tally.crash} crashes, ${tally.hang} hangs`);
  }
}

const started = Date.now();
let next = 0;
async function worker() {
  while (next < plan.length) await playOne(plan[next++]);
}
await Promise.all(Array.from({ length: JOBS }, worker));
killAll();

const minutes = ((Date.now() - started) / 60000).toFixed(1);
console.log(`\nsoak: ${tally.games} games in ${minutes} min (${tally.self} TARVIK v TARVIK at ${TARVIK_TIME}, ` +
  `${tally.fairymax} TARVIK v Fairy-Max at ${FAIRYMAX_TIME.replace('\n', ', ')}), at most ${MAX_PLIES} plies`);
console.log(`self-play results: ${JSON.stringify(results.self)}`);
console.log(`against Fairy-Max: TARVIK ${results.tarvik.win} wins, ${results.tarvik.draw} draws, ${results.tarvik.loss} losses`);
console.log(`endings: ${JSON.stringify(reasons)}`);
console.log(`illegal moves: ${tally.illegal}, crashes: ${tally.crash}, hangs: ${tally.hang}, ` +
  `wrong announcements: ${tally.announcement}`);
console.log(`longest game: ${longest.plies} plies (game ${longest.index}, ${longest.kind}, ${longest.result} {${longest.reason}})`);
for (const f of failures) console.log(`  ${f}`);
process.exit(tally.illegal + tally.crash + tally.hang + tally.announcement === 0 ? 0 : 1);
