// MultiPV and the limited levels over UCI: the lines a GUI shows side by
// side, and the mechanics of a level a person can beat (its choices, its
// Seed, its smaller searches). The defaults search exactly as before.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { startTarvik } from './lib/engine.mjs';
import { describe, test } from 'node:test';
import './lib/harness.mjs';

const BESTMOVE = /(?:^|\n)bestmove (\S+)(?: ponder \S+)?\n/;
const LINE =
  /^info depth (\d+)(?: multipv (\d+))? score (cp|mate) (-?\d+) nodes (\d+) time \d+ nps \d+ hashfull \d+ pv((?: [a-h][1-8][a-h][1-8][qrbn]?)+)$/;
const MIDDLEGAME = 'r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8';

async function startUci(options = []) {
  const e = await startTarvik();
  e.send('uci');
  await e.expect('uciok\n');
  for (const [name, value] of options) e.send(`setoption name ${name} value ${value}`);
  return e;
}

async function ready(e) {
  e.send('isready');
  return (await e.expect('readyok\n')).before;
}

// Sends position and go; returns the bestmove and the info lines with a pv,
// read into { depth, multipv, kind, score, nodes, moves }.
async function go(e, position, args) {
  e.send(`position ${position}`);
  e.send(`go ${args}`);
  const m = await e.expect(BESTMOVE, 60000);
  const lines = m.before
    .split('\n')
    .filter((l) => l.startsWith('info depth') && / pv /.test(l))
    .map((l) => {
      const f = LINE.exec(l);
      assert.ok(f, l);
      return {
        text: l,
        depth: Number(f[1]),
        multipv: f[2] === undefined ? undefined : Number(f[2]),
        kind: f[3],
        score: Number(f[4]),
        nodes: Number(f[5]),
        moves: f[6].trim().split(' '),
      };
    });
  return { move: m[1], lines, text: m.before };
}

// The lines of each depth, in the order printed.
function byDepth(lines) {
  const depths = new Map();
  for (const l of lines) depths.set(l.depth, [...(depths.get(l.depth) ?? []), l]);
  return [...depths.values()];
}

// Every line legal from `fen`, numbered 1..n, best first, each a different
// root move.
function checkLines(fen, group, n) {
  assert.deepEqual(
    group.map((l) => l.multipv),
    Array.from({ length: n }, (_, i) => i + 1),
    group.map((l) => l.text).join('\n'),
  );
  assert.equal(new Set(group.map((l) => l.moves[0])).size, n);
  const value = (l) => (l.kind === 'mate' ? (l.score > 0 ? 1e6 - l.score : -1e6 - l.score) : l.score);
  for (let i = 1; i < n; i++) assert.ok(value(group[i - 1]) >= value(group[i]), group.map((l) => l.text).join('\n'));
  for (const l of group) {
    const chess = new Chess(fen === 'startpos' ? undefined : fen);
    for (const m of l.moves) assert.ok(chess.move(m), `${m} in ${l.text}`);
    if (l.kind === 'mate' && l.score > 0) assert.ok(chess.isCheckmate(), l.text);
  }
}

describe('MultiPV lines', () => {
  test('the six options are declared in the standard form', async () => {
    const e = await startTarvik();
    e.send('uci');
    const m = await e.expect('uciok\n');
    for (const line of [
      'option name MultiPV type spin default 1 min 1 max 256',
      'option name UCI_LimitStrength type check default false',
      'option name UCI_Elo type spin default 1867 min 600 max 1867',
      'option name Skill Level type spin default 20 min 0 max 20',
      'option name Seed type spin default 0 min 0 max 2147483647',
      'option name UCI_ShowWDL type check default false',
    ]) {
      assert.ok(m.before.includes(`\n${line}\n`), line);
    }
    for (const [option, value, answer] of [
      ['MultiPV', '0', 'info string MultiPV takes a number from 1 to 256\n'],
      ['UCI_Elo', '599', 'info string UCI_Elo takes a number from 600 to 1867\n'],
      ['Skill Level', 'x', 'info string Skill Level takes a number from 0 to 20\n'],
      ['UCI_LimitStrength', '1', 'info string UCI_LimitStrength takes true or false\n'],
    ]) {
      e.send(`setoption name ${option} value ${value}`);
      assert.equal(await ready(e), answer);
    }
  });

  test('MultiPV K: each depth gives K lines, best first; bestmove is the first line', async () => {
    const e = await startUci([['MultiPV', '3']]);
    for (const fen of ['startpos', `fen ${MIDDLEGAME}`]) {
      const { move, lines } = await go(e, fen, 'depth 5');
      const groups = byDepth(lines);
      assert.equal(groups.length, 5);
      for (const g of groups) checkLines(fen === 'startpos' ? fen : MIDDLEGAME, g, 3);
      assert.equal(move, groups.at(-1)[0].moves[0]);
    }
    // Many lines: moves enter and leave the first K from one depth to the next,
    // and every root move stays in the search, once.
    e.send('setoption name MultiPV value 16');
    for (const g of byDepth((await go(e, `fen ${MIDDLEGAME}`, 'depth 4')).lines)) checkLines(MIDDLEGAME, g, 16);
    e.send('setoption name MultiPV value 3');
    // The capture of the queen is line 1 whatever else the lines hold.
    const hanging = 'rnb1kbnr/ppp2ppp/8/3qp3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3';
    const { move, lines } = await go(e, `fen ${hanging}`, 'depth 4');
    assert.equal(move, 'e4d5');
    for (const g of byDepth(lines)) checkLines(hanging, g, 3);
  });

  test("stopped mid-iteration, and after ponderhit, bestmove is the last whole iteration's line 1", async () => {
    const e = await startUci([['MultiPV', '3']]);
    // The move of the last line 1 in the output up to the bestmove.
    const lastFirst = (text) => {
      const l = text.split('\n').filter((t) => / multipv 1 /.test(t)).at(-1);
      return LINE.exec(l)[6].trim().split(' ')[0];
    };
    e.send(`position fen ${MIDDLEGAME}`);
    e.send('go infinite');
    let seen = await e.expect(/^info depth 6 multipv 3 [^\n]*\n/m, 60000);
    e.send('stop');
    let m = await e.expect(BESTMOVE, 60000);
    assert.equal(m[1], lastFirst(seen.before + seen[0] + m.before));
    e.send(`position fen ${MIDDLEGAME} moves c1d2 b4c3`);
    e.send('go ponder wtime 2000 btime 2000');
    seen = await e.expect(/^info depth 3 multipv 3 [^\n]*\n/m, 60000);
    e.send('ponderhit');
    m = await e.expect(BESTMOVE, 60000);
    assert.equal(m[1], lastFirst(seen.before + seen[0] + m.before));
  });

  test('mates are claimed line by line, only where the line ends in mate', async () => {
    // Ra8 and Qd8 both mate at once; the third line mates in three, found as
    // the search deepens past the first mates (it ends once every line mates).
    const fen = '7k/6pp/8/8/8/8/8/R2Q2K1 w - - 0 1';
    const e = await startUci([['MultiPV', '3']]);
    const { move, lines } = await go(e, `fen ${fen}`, 'depth 8');
    assert.ok(byDepth(lines).length > 3, `${byDepth(lines).length} depths`);
    const last = byDepth(lines).at(-1);
    checkLines(fen, last, 3);
    assert.deepEqual(
      last.map((l) => `${l.kind} ${l.kind === 'mate' ? l.score : ''}`),
      ['mate 1', 'mate 1', 'mate 3'],
    );
    assert.ok(['a1a8', 'd1d8'].includes(move));
  });

  test('fewer root moves than K give that many lines: a small position and searchmoves', async () => {
    const fen = 'k7/8/8/8/8/8/PPP5/K7 w - - 0 1';
    const legal = new Chess(fen).moves().length;
    const e = await startUci([['MultiPV', '64']]);
    let { lines } = await go(e, `fen ${fen}`, 'depth 3');
    for (const g of byDepth(lines)) checkLines(fen, g, legal);
    ({ lines } = await go(e, `fen ${MIDDLEGAME}`, 'depth 3 searchmoves e3e4 a2a3 h2h4'));
    for (const g of byDepth(lines)) {
      checkLines(MIDDLEGAME, g, 3);
      assert.deepEqual(g.map((l) => l.moves[0]).sort(), ['a2a3', 'e3e4', 'h2h4']);
    }
  });

  test('MultiPV set between two searches takes effect at the next go', async () => {
    const e = await startUci();
    let { lines } = await go(e, `fen ${MIDDLEGAME}`, 'depth 4');
    assert.ok(lines.every((l) => l.multipv === undefined));
    e.send('setoption name MultiPV value 4');
    ({ lines } = await go(e, `fen ${MIDDLEGAME}`, 'depth 4'));
    for (const g of byDepth(lines)) checkLines(MIDDLEGAME, g, 4);
    e.send('setoption name MultiPV value 2');
    ({ lines } = await go(e, 'startpos', 'depth 4'));
    for (const g of byDepth(lines)) checkLines('startpos', g, 2);
  });

  test('at the defaults, and with the options set back, every line keeps its nodes', async () => {
    const without = ({ lines, move }) => [move, ...lines.map((l) => l.text.replace(/ time \d+ nps \d+/, ''))];
    const plain = await startUci();
    const reference = without(await go(plain, `fen ${MIDDLEGAME}`, 'depth 7'));
    // Settings that leave the defaults in force: a level without
    // UCI_LimitStrength, MultiPV back at 1, a Seed.
    const set = await startUci([
      ['MultiPV', '5'],
      ['MultiPV', '1'],
      ['UCI_Elo', '800'],
      ['Seed', '9'],
      ['UCI_LimitStrength', 'true'],
      ['UCI_LimitStrength', 'false'],
    ]);
    await ready(set);
    assert.deepEqual(without(await go(set, `fen ${MIDDLEGAME}`, 'depth 7')), reference);
  });
});

describe('levels', () => {
  // Positions of an ordinary game, each with several playable moves.
  const POSITIONS = [
    'startpos',
    `fen ${MIDDLEGAME}`,
    'fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4',
    'fen r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8',
    'fen rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5',
    'fen 2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/2PBPN2/PP1N1PPP/R2Q1RK1 w - - 0 12',
    'fen 8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40',
    'fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10',
  ];

  // At a level of `elo`, with all its lines shown (no level searches 16): over the positions and a
  // few seeds, what the choices give away against line 1 (score units of the
  // info lines) and the positions searched.
  async function levelChoices(elo) {
    const e = await startUci([
      ['UCI_LimitStrength', 'true'],
      ['UCI_Elo', String(elo)],
      ['MultiPV', '16'],
    ]);
    let given = 0;
    let nodes = 0;
    let choices = 0;
    for (const seed of [1, 2, 3]) {
      e.send(`setoption name Seed value ${seed}`);
      for (const position of POSITIONS) {
        const { move, lines } = await go(e, position, 'wtime 60000 btime 60000');
        const last = byDepth(lines).at(-1);
        const chosen = last.find((l) => l.moves[0] === move);
        assert.ok(chosen, `${move} is one of the lines:\n${last.map((l) => l.text).join('\n')}`);
        assert.equal(chosen.kind, 'cp');
        assert.ok(last[0].score >= chosen.score);
        given += last[0].score - chosen.score;
        nodes += last[0].nodes;
        choices++;
      }
    }
    e.send('quit');
    return { given: given / choices, nodes: nodes / choices };
  }

  test('a lower level searches less and gives more away than a high one', async () => {
    const levels = [];
    for (const elo of [1650, 1200, 600]) levels.push({ elo, ...(await levelChoices(elo)) });
    const report = JSON.stringify(levels);
    for (let i = 1; i < levels.length; i++) assert.ok(levels[i].nodes < levels[i - 1].nodes, report);
    // The choices among near-equal opening moves give little away; the
    // growth of the spread itself is the unit tests' (level_test).
    assert.ok(levels[1].given > levels[0].given, report);
    assert.ok(levels[2].given > levels[0].given, report);
  });

  // The answers of a level to the moves of a game it plays against itself,
  // `plies` long, from the state that `start` sets.
  async function selfPlay(e, start, plies) {
    start();
    const moves = [];
    for (let i = 0; i < plies; i++) {
      const position = moves.length ? `startpos moves ${moves.join(' ')}` : 'startpos';
      const { move } = await go(e, position, 'depth 32');
      moves.push(move);
    }
    return moves.join(' ');
  }

  test('a non-zero Seed repeats the game from each ucinewgame; 0 varies it', async () => {
    const e = await startUci([
      ['UCI_LimitStrength', 'true'],
      ['UCI_Elo', '700'],
      ['Seed', '42'],
    ]);
    const newGame = (seed) => () => {
      e.send(`setoption name Seed value ${seed}`);
      e.send('ucinewgame');
    };
    const first = await selfPlay(e, () => e.send('ucinewgame'), 16);
    assert.equal(await selfPlay(e, () => e.send('ucinewgame'), 16), first);
    assert.notEqual(await selfPlay(e, newGame(43), 16), first);
    assert.equal(await selfPlay(e, newGame(42), 16), first);
    e.send('setoption name Seed value 0');
    const a = await selfPlay(e, () => e.send('ucinewgame'), 16);
    assert.notEqual(await selfPlay(e, () => e.send('ucinewgame'), 16), a);
  });

  // The node counts of each depth's lines, for comparing searches; a level's
  // choice of another line than the first shows that line again, with the
  // same counts, as the seed's draw has it.
  const nodeCounts = (lines) => [...new Set(lines.map((l) => `${l.depth}:${l.nodes}`))].join(' ');

  test('after ucinewgame or Clear Hash a search counts the nodes of a fresh process, at every level', async () => {
    const other = `fen ${MIDDLEGAME}`;
    for (const options of [[], [['MultiPV', '3']], [['UCI_LimitStrength', 'true'], ['UCI_Elo', '1500']]]) {
      const fresh = await startUci(options);
      const expected = nodeCounts((await go(fresh, 'startpos moves e2e4 e7e5', 'depth 5')).lines);
      fresh.send('quit');
      for (const clear of ['ucinewgame', 'setoption name Clear Hash']) {
        const e = await startUci(options);
        await go(e, other, 'depth 5');
        await go(e, 'startpos moves e2e4', 'depth 5');
        e.send(clear);
        const { lines } = await go(e, 'startpos moves e2e4 e7e5', 'depth 5');
        assert.equal(nodeCounts(lines), expected, `${JSON.stringify(options)} ${clear}`);
        e.send('quit');
      }
    }
  });

  test('Skill Level limits on the same scale; UCI_LimitStrength takes UCI_Elo first', async () => {
    const given = async (options) => {
      const e = await startUci([...options, ['MultiPV', '16'], ['Seed', '5']]);
      let total = 0;
      for (const position of POSITIONS) {
        const { move, lines } = await go(e, position, 'wtime 60000 btime 60000');
        const last = byDepth(lines).at(-1);
        total += last[0].score - last.find((l) => l.moves[0] === move).score;
      }
      return total;
    };
    const skill0 = await given([['Skill Level', '0']]);
    assert.equal(await given([['UCI_LimitStrength', 'true'], ['UCI_Elo', '600']]), skill0);
    assert.equal(
      await given([['Skill Level', '0'], ['UCI_LimitStrength', 'true'], ['UCI_Elo', '600']]),
      skill0,
    );
    assert.ok(skill0 > 0);
  });

  test('go mate N that finds no mate at a level then answers as the level does', async () => {
    const without = ({ lines, move }) => [move, ...lines.map((l) => l.text.replace(/ time \d+ nps \d+/, ''))];
    const e = await startUci([
      ['UCI_LimitStrength', 'true'],
      ['UCI_Elo', '600'],
    ]);
    // Each search in a new game (empty tables) from the same Seed.
    const newGame = () => {
      e.send('setoption name Seed value 5');
      e.send('ucinewgame');
    };
    for (const [mate, plain] of [
      ['mate 1', 'depth 32'],
      ['mate 1 depth 5', 'depth 5'],
    ]) {
      newGame();
      const solved = await go(e, `fen ${MIDDLEGAME}`, mate);
      assert.match(solved.text, /(?:^|\n)info string no mate in 1\n/);
      newGame();
      assert.deepEqual(without(solved), without(await go(e, `fen ${MIDDLEGAME}`, plain)), mate);
    }
  });

  test('the lowest level saves its attacked queen whatever the seed', async () => {
    // The pawn on d5 attacks the queen; so do, after most of its moves, other men.
    const fen = 'r1bqkbnr/ppp2ppp/2n5/3pp3/4Q3/8/PPPP1PPP/RNB1KBNR w KQkq - 0 4';
    const e = await startUci([
      ['UCI_LimitStrength', 'true'],
      ['UCI_Elo', '600'],
    ]);
    for (let seed = 1; seed <= 12; seed++) {
      e.send(`setoption name Seed value ${seed}`);
      const { move } = await go(e, `fen ${fen}`, 'wtime 60000 btime 60000');
      const chess = new Chess(fen);
      chess.move(move);
      const lost = chess.moves({ verbose: true }).some((m) => m.captured === 'q');
      assert.ok(!lost, `seed ${seed}: ${move} leaves the queen to be taken`);
    }
  });
});

