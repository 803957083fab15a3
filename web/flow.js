// The game's flow: whose move it is, the moves of both sides, the end of a
// game, and the turns between play and analysis. The record changes through
// the Game's and the Clocks' methods only; what is shown is view.js's, the
// engine's searches are searches.js's.
import { Game, DEFAULT_POSITION, other, uciToMove } from './game.js';
import { loadPreferences } from './preferences.js';
import { findMove, outOfTime, resigned } from './rules.js';
import { Clocks } from './clocks.js';
import { Board } from './board.js';
import { AnalysisView } from './analysis.js';
import { FULL } from './levels.js';
import { Sounds } from './sounds.js';
import { Searches } from './searches.js';
import { render, drawBoard } from './view.js';
import { announce, askSide, notify } from './messages.js';
import { branch } from './variations.js';

export const $ = (id) => document.getElementById(id);

export class Page {
  constructor() {
    this.game = new Game();
    this.preferences = loadPreferences();
    this.viewPly = null; // a ply of the game being looked at, null for the position now
    this.viewLine = null; // {path, j}: the position after move j of the side line at path (lines.js), being looked at
    this.best = null; // the analysis's best move, for the arrow
    this.exported = null; // what the export box holds: 'pgn', 'fen' or null
    this.sounds = new Sounds(this.preferences.sound);
    this.clocks = new Clocks(this.game, { w: $('clock-white'), b: $('clock-black'), top: $('edge-top'), bottom: $('edge-bottom') });
    this.board = new Board($('board'), {
      movesFrom: (square) => this.movesFrom(square),
      play: (move) => this.playerMove(move),
      refused: (from, to) => notify(`${from}-${to} is not a legal move`),
    });
    this.analysis = new AnalysisView(
      { bar: $('evalbar'), fill: $('evalbar').querySelector('.fill'), barText: $('evalbar').querySelector('.bar-text'),
        lines: $('lines'), thinking: $('thinking') },
      {
        onBest: (uci) => {
          this.best = uci;
          if (this.record.analysing) drawBoard(this);
        },
        onPick: (uci) => this.record.analysing && this.viewPly === null && this.playerMove(uciToMove(uci)),
      },
    );
    this.searches = new Searches(this);
  }

  get record() {
    return this.game.record;
  }

  get engine() {
    return this.searches.engine;
  }

  shown() {
    if (this.viewLine) return this.game.atLine(this.viewLine.path, this.viewLine.j);
    return this.game.at(this.viewPly ?? this.game.plies);
  }

  // The UCI position command of what is shown.
  shownCommand() {
    if (this.viewLine) return this.game.lineCommand(this.viewLine.path, this.viewLine.j);
    return this.game.positionCommand(this.viewPly ?? this.game.plies);
  }

  // In analysis a move at a position viewed goes into a side line.
  inLine() {
    return this.record.analysing && (this.viewPly !== null || this.viewLine !== null);
  }

  render() {
    render(this);
  }

  // ---- moves -------------------------------------------------------------

  inputAllowed() {
    const r = this.record;
    if (this.engine.ended !== null) return false;
    // A finished game takes moves in side lines only.
    if (r.analysing) return !r.result || this.inLine();
    if (this.viewPly !== null || r.result) return false;
    return this.game.turn === r.human;
  }

  movesFrom(square) {
    if (!this.inputAllowed()) return [];
    return this.shown().moves({ square, verbose: true });
  }

  // A move of the player's (null: a promotion called off).
  playerMove(move) {
    if (!move || !this.inputAllowed()) return this.render();
    if (!(this.inLine() ? branch(this, move) : this.play(move))) this.render();
  }

  // Plays `move` (chess.js form) for the side on move, books its time, and
  // goes on with the engine or the analysis.
  play(move) {
    const side = this.game.turn;
    const left = this.clocks.leftAtMove(side);
    if (left === null) {
      this.flag(side);
      this.afterChange();
      return false;
    }
    const done = this.game.move(move);
    if (!done) return false;
    this.clocks.booked(side, left);
    this.viewPly = null;
    this.sounds.play(Sounds.kindOf(done, this.game.chess));
    this.afterChange();
    return true;
  }

  // A move typed in SAN (Nf3, exd5, O-O, e8=Q) or coordinates (e2e4, e7e8q).
  typedMove(text) {
    const t = text.trim();
    if (!t) return;
    if (!this.inputAllowed()) {
      notify(this.record.result ? 'The game is over' : 'It is not your move');
      return;
    }
    const move = findMove(this.shown(), t);
    if (!move) {
      notify(`${t} is not a legal move here`);
      return;
    }
    $('move-input').value = '';
    this.playerMove({ from: move.from, to: move.to, promotion: move.promotion });
  }

  flag(side) {
    this.clocks.expire(side);
    this.game.end(outOfTime(this.game.chess, side));
    this.sounds.play('end');
    this.searches.cancel();
  }

  // The clocks' tick: a side whose time is up loses.
  tick() {
    const side = this.clocks.flagged();
    if (!side) {
      this.clocks.draw();
      return;
    }
    this.flag(side);
    this.game.save();
    this.render();
  }

  afterChange() {
    this.game.save();
    this.render();
    if (this.record.analysing) {
      if (!this.record.analysisStopped) this.searches.analyse();
    } else {
      this.searches.maybeThink();
    }
  }

  // ---- the game's turns --------------------------------------------------

  async newGame(human = this.record.human, startFen = DEFAULT_POSITION, analysing = false) {
    await this.searches.cancel();
    this.board.cancelInput();
    this.game.reset(human, $('control').value, $('level').value || FULL, startFen);
    if (analysing) this.game.analyse();
    this.viewPly = null;
    this.best = null;
    this.analysis.clear();
    $('engine-box').open = analysing || this.preferences.showThinking;
    this.engine.send('ucinewgame');
    this.afterChange();
  }

  // A finished game stays as it ended: nothing is taken back from it.
  async takeBack() {
    const r = this.record;
    if (this.game.plies === 0 || r.result) return;
    await this.searches.cancel();
    // In a game the player's last move goes with the engine's answer.
    let n = 1;
    if (!r.analysing && this.game.plies >= 2 && this.game.turn === r.human) n = 2;
    this.game.takeBack(n);
    if (!r.analysing && this.game.turn !== r.human && this.game.plies > 0) this.game.takeBack(1);
    this.clocks.restart();
    this.viewPly = null;
    this.analysis.clear();
    this.afterChange();
  }

  // Along the side line viewed: back before its first move to the line it
  // leaves (and on up while that is before its own first move).
  stepLine(step) {
    let { path, j } = this.viewLine;
    j = Math.min(this.game.lineAt(path).moves.length, j + step);
    while (j < 1 && path.length) {
      j = this.game.lineAt(path).ply - 1;
      path = path.slice(0, -1);
    }
    if (!path.length) return this.view(j);
    this.viewLine = { path, j };
    this.render();
    if (this.record.analysing && !this.record.analysisStopped) this.searches.analyse();
  }

  view(ply) {
    this.viewLine = null;
    if (ply === null || ply >= this.game.plies) ply = null;
    this.viewPly = ply === null ? null : Math.max(0, ply);
    this.board.cancelInput();
    this.render();
    if (this.record.analysing && !this.record.analysisStopped) this.searches.analyse();
  }

  async resign() {
    if (this.record.result || this.record.analysing) return;
    this.game.end(resigned(this.record.human));
    this.sounds.play('end');
    await this.searches.cancel();
    this.afterChange();
  }

  async offerDraw() {
    if (!this.game.acceptsDraw()) {
      notify('TARVIK declines the draw');
      return;
    }
    this.game.end({ score: '1/2-1/2', text: 'Draw by agreement' });
    this.sounds.play('end');
    await this.searches.cancel();
    this.afterChange();
  }

  // The same control and level, the colours swapped.
  rematch() {
    const r = this.record;
    $('control').value = r.control;
    $('level').value = String(r.level);
    return this.newGame(other(r.human));
  }

  analyseNow() {
    const r = this.record;
    if (!r.analysing && !r.result) this.clocks.hold();
    this.board.cancelInput();
    this.game.analyse();
    $('engine-box').open = true;
    this.afterChange();
  }

  async stopAnalysis() {
    this.game.stopAnalysis();
    await this.searches.cancel();
    this.afterChange();
  }

  // Plays on from the position shown, the player taking the side chosen;
  // a finished game is not played on.
  async resume() {
    const { game, record: r } = this;
    if (r.result || !r.analysing) return;
    const ply = this.viewPly ?? game.plies;
    const where = ply === 0 ? 'the starting position' : `the position after ${game.moveName(ply)}`;
    const dropped = game.plies - ply;
    const question = `Play on from ${where}${dropped ? ` (the ${dropped} later plies go)` : ''}: which side do you take?`;
    const human = await askSide(question);
    if (!human) return;
    await this.searches.cancel();
    this.board.cancelInput();
    game.resume(ply, human);
    this.clocks.restart();
    this.viewPly = null;
    this.best = null;
    this.analysis.clear();
    $('engine-box').open = this.preferences.showThinking;
    this.afterChange();
  }
}
