// The page: a game against TARVIK, or analysis. The game and its storage
// (game.js), the clocks (clocks.js), the board (board.js), the engine in its
// worker (engine.js) and the analysis view (analysis.js) meet here, where
// the buttons are.
import { Chess, validateFen } from './vendor/chess.js/chess.js';
import {
  Game, CONTROLS, DEFAULT_POSITION, other, uciToMove, loadPreferences, savePreferences,
} from './game.js';
import { Clocks } from './clocks.js';
import { Board, COLOR } from './board.js';
import { Engine, ENGINE_SCRIPTS, parseInfo } from './engine.js';
import { AnalysisView } from './analysis.js';
import { FULL, levelLabel, offeredLevels } from './levels.js';
import { chessJsReason, engineReason, refusalText } from './refusals.js';
import { Sounds } from './sounds.js';

const $ = (id) => document.getElementById(id);
const MAX_LINES = 5;

class Page {
  constructor() {
    this.game = new Game();
    this.preferences = loadPreferences();
    this.viewPly = null; // a ply of the game being looked at, null for the position now
    this.searchToken = 0; // bumped to forget the answer of a search already running
    this.engineReady = false;
    this.best = null; // the analysis's best move, for the arrow
    this.exported = null; // what the export box holds: 'pgn', 'fen' or null
    this.sounds = new Sounds(this.preferences.sound);
    this.clocks = new Clocks(this.game, { w: $('clock-white'), b: $('clock-black'), top: $('edge-top'), bottom: $('edge-bottom') });
    this.board = new Board($('board'), {
      movesFrom: (square) => this.movesFrom(square),
      play: (move) => this.playerMove(move),
      refused: (from, to) => this.notify(`${from}-${to} is not a legal move`),
    });
    this.analysis = new AnalysisView(
      { bar: $('evalbar'), fill: $('evalbar').querySelector('.fill'), barText: $('evalbar').querySelector('.bar-text'),
        lines: $('lines'), thinking: $('thinking') },
      {
        onBest: (uci) => {
          this.best = uci;
          if (this.record.analysing) this.drawBoard();
        },
        onPick: (uci) => this.record.analysing && this.viewPly === null && this.playerMove(uciToMove(uci)),
      },
    );
    this.useEngine(new Engine());
  }

  useEngine(engine) {
    this.engine = engine;
    engine.onEnd = () => this.render();
    $('build').textContent = `engine: WebAssembly, ${engine.url === ENGINE_SCRIPTS.jspi ? 'Promise Integration' : 'Asyncify'}`;
  }

  // The engine's handshake; a Promise Integration build that fails to start
  // gives way to the Asyncify one.
  async startEngine() {
    try {
      await this.engine.start();
    } catch {
      if (this.engine.url !== ENGINE_SCRIPTS.jspi) {
        this.render();
        return false;
      }
      this.engine.stopWorker();
      this.useEngine(new Engine(ENGINE_SCRIPTS.asyncify));
      return this.startEngine();
    }
    return true;
  }

  get record() {
    return this.game.record;
  }

  shown() {
    return this.game.at(this.viewPly ?? this.game.plies);
  }

  // ---- moves -------------------------------------------------------------

  inputAllowed() {
    const r = this.record;
    if (this.viewPly !== null || r.result || this.engine.ended !== null) return false;
    return r.analysing || this.game.turn === r.human;
  }

  movesFrom(square) {
    if (!this.inputAllowed()) return [];
    return this.game.chess.moves({ square, verbose: true });
  }

  // A move of the player's (null: a promotion called off).
  playerMove(move) {
    if (!move || !this.inputAllowed() || !this.play(move)) this.render();
  }

  // Plays `move` (chess.js form) for the side on move, books its time, and
  // goes on with the engine or the analysis.
  play(move) {
    const r = this.record;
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
    r.turnStart = Date.now();
    r.result = r.analysing ? null : this.game.resultOfPosition();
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
      this.notify(this.record.result ? 'The game is over' : 'It is not your move');
      return;
    }
    const move = this.game.findMove(t);
    if (!move) {
      this.notify(`${t} is not a legal move here`);
      return;
    }
    $('move-input').value = '';
    this.play({ from: move.from, to: move.to, promotion: move.promotion });
  }

  flag(side) {
    this.record.clocks[side] = 0;
    this.record.result = this.game.outOfTime(side);
    this.sounds.play('end');
    this.cancelSearch();
  }

  afterChange() {
    this.game.save();
    this.render();
    if (this.record.analysing) {
      if (!this.record.analysisStopped) this.analyse();
    } else {
      this.maybeThink();
    }
  }

  // ---- the engine --------------------------------------------------------

  // Starts the engine's search for its move when it is on move and idle.
  maybeThink() {
    if (this.game.engineToMove() && this.engineReady && !this.engine.searching) this.thinkAndMove();
  }

  // The level in a game, full strength and the lines chosen in analysis;
  // sent between searches only.
  setEngineOptions(analysing) {
    const level = analysing ? FULL : this.record.level;
    const limited = level !== FULL && this.engine.has('UCI_Elo');
    this.engine.setOption('UCI_LimitStrength', limited ? 'true' : 'false');
    if (limited) this.engine.setOption('UCI_Elo', level);
    this.engine.setOption('MultiPV', analysing ? this.lines() : 1);
  }

  lines() {
    return this.engine.has('MultiPV') ? Math.min(MAX_LINES, Math.max(1, Number(this.preferences.lines) || 1)) : 1;
  }

  async thinkAndMove() {
    const token = ++this.searchToken;
    const root = this.game.chess.fen();
    this.setEngineOptions(false);
    this.analysis.start(root);
    let score = null;
    const move = await this.engine.search(this.game.positionCommand(), this.clocks.goCommand(), (line) => {
      if (token !== this.searchToken) return;
      this.analysis.info(line);
      const info = parseInfo(line);
      if (info.score && !info.bound && (info.multipv ?? 1) === 1) score = info.score;
    });
    if (token !== this.searchToken || !this.game.engineToMove() || this.game.chess.fen() !== root) {
      // A search that was called off: once whoever called it off has made
      // its change, the engine may be on move all the same.
      setTimeout(() => this.maybeThink(), 0);
      return;
    }
    if (score) this.record.engineScore = score;
    if (!this.play(uciToMove(move)) && !this.record.result) {
      this.notify(`The engine answered ${move}, which is not a legal move here`);
    }
  }

  async analyse() {
    const token = ++this.searchToken;
    await this.engine.stop();
    if (token !== this.searchToken || !this.record.analysing) return;
    const ply = this.viewPly ?? this.game.plies;
    const root = this.game.at(ply);
    this.analysis.start(root.fen());
    this.render();
    if (root.isGameOver()) return;
    this.setEngineOptions(true);
    await this.engine.search(this.game.positionCommand(ply), 'go infinite',
      (line) => token === this.searchToken && this.analysis.info(line));
  }

  cancelSearch() {
    this.searchToken++;
    return this.engine.stop();
  }

  // ---- drawing -----------------------------------------------------------

  setStatus(text, notice = false) {
    $('status').textContent = text;
    $('status').classList.toggle('notice', notice);
  }

  // A passing word (a refused move or FEN), until the next change.
  notify(text) {
    this.setStatus(text, true);
  }

  statusText() {
    const r = this.record;
    if (this.engine.ended !== null) return `The engine has stopped (${this.engine.ended}): reload the page to start it again`;
    if (this.viewPly !== null) {
      const total = `ply ${this.viewPly} of ${this.game.plies}`;
      if (this.viewPly === 0) return `Viewing the starting position (${total})`;
      const move = this.game.at(this.viewPly).history({ verbose: true }).at(-1);
      const number = this.game.at(this.viewPly - 1).moveNumber();
      return `Viewing the position after ${number}${move.color === 'w' ? '.' : '...'} ${move.san} (${total})`;
    }
    if (r.result) return `${r.result.text} (${r.result.score})`;
    if (!this.engineReady) return 'Starting the engine…';
    const shown = this.game.chess;
    if (r.analysing) {
      if (shown.isGameOver()) return 'Analysis: the game is over in this position';
      return r.analysisStopped ? 'Analysis stopped' : 'Analysing…';
    }
    const check = shown.isCheck() ? ' (check)' : '';
    return this.game.turn === r.human ? `Your move${check}` : `TARVIK is thinking${check}…`;
  }

  drawBoard() {
    const r = this.record;
    const shown = this.shown();
    const last = shown.history({ verbose: true }).at(-1);
    let check = null;
    if (shown.isCheck()) {
      for (const row of shown.board()) for (const p of row) if (p && p.type === 'k' && p.color === shown.turn()) check = p.square;
    }
    const orientation = r.flipped ? COLOR.black : COLOR.white;
    this.board.draw({
      fen: shown.fen(), last: last ? [last.from, last.to] : null, check, orientation,
      arrow: r.analysing ? this.best : null,
    });
    return orientation;
  }

  drawMoves() {
    const list = $('moves');
    const history = this.game.chess.history({ verbose: true });
    let number = Number(this.record.startFen.split(' ')[5]) || 1;
    const current = this.viewPly ?? history.length;
    list.replaceChildren(
      ...history.map((move, i) => {
        const b = document.createElement('button');
        b.textContent = move.san;
        b.setAttribute('aria-label', move.san);
        b.dataset.ply = String(i + 1);
        b.className = `move ${move.color === 'w' ? 'white' : 'black'}${current === i + 1 ? ' current' : ''}`;
        b.dataset.number = move.color === 'w' ? `${number}.` : i === 0 ? `${number}...` : '';
        if (move.color === 'b') number++;
        return b;
      }),
    );
    list.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
  }

  render() {
    const r = this.record;
    const orientation = this.drawBoard();
    this.clocks.place(orientation);
    this.drawMoves();
    this.setStatus(this.statusText());
    $('fen').value = this.shown().fen();
    $('control').value = r.control;
    if ([...$('level').options].some((o) => o.value === String(r.level))) $('level').value = String(r.level);
    const playing = !r.analysing && !r.result && this.engineReady;
    $('analyse').disabled = r.analysing && !r.analysisStopped;
    $('stop').disabled = !r.analysing || r.analysisStopped;
    $('resume').disabled = !r.analysing;
    $('move-now').disabled = !this.game.engineToMove();
    $('take-back').disabled = this.game.plies === 0;
    $('resign').disabled = !playing;
    $('offer-draw').disabled = !playing;
    $('rematch').disabled = !r.result || r.analysing;
    $('evalbar').hidden = !r.analysing;
    if (this.exported) $('export').value = this.exportText(this.exported);
  }

  // ---- the buttons -------------------------------------------------------

  // True when nothing is lost, or the player agrees to lose the game.
  confirmDiscard() {
    return !this.game.running || window.confirm('Discard the game in progress?');
  }

  async newGame(human = this.record.human, startFen = DEFAULT_POSITION, analysing = false) {
    await this.cancelSearch();
    this.board.cancelInput();
    this.game.reset(human, $('control').value, $('level').value || FULL, startFen);
    this.record.analysing = analysing;
    this.viewPly = null;
    this.best = null;
    this.analysis.clear();
    $('engine-box').open = analysing || this.preferences.showThinking;
    this.engine.send('ucinewgame');
    this.afterChange();
  }

  async takeBack() {
    await this.cancelSearch();
    const r = this.record;
    if (this.game.plies === 0) return;
    // In a game the player's last move goes with the engine's answer.
    let n = 1;
    if (!r.analysing && this.game.plies >= 2 && this.game.turn === r.human) n = 2;
    this.game.takeBack(n);
    if (!r.analysing && this.game.turn !== r.human && this.game.plies > 0) this.game.takeBack(1);
    r.result = null;
    r.turnStart = Date.now();
    this.viewPly = null;
    this.analysis.clear();
    this.afterChange();
  }

  async setUpFen() {
    const fen = $('fen-input').value.trim().replace(/\s+/g, ' ');
    const check = validateFen(fen);
    if (!check.ok) {
      this.notify(refusalText(chessJsReason(check.error)));
      return;
    }
    if (new Chess(fen).isGameOver()) {
      this.notify(refusalText('the game is already over in that position'));
      return;
    }
    await this.cancelSearch();
    const refusal = await this.engine.tryPosition(`position fen ${fen}`);
    if (refusal || !this.confirmDiscard()) {
      this.afterChange();
      if (refusal) this.notify(refusalText(engineReason(refusal)));
      return;
    }
    // During analysis the new position is analysed in turn.
    await this.newGame(this.record.human, fen, this.record.analysing && !this.record.analysisStopped);
  }

  async loadPgn(text) {
    let parsed;
    try {
      parsed = Game.parsePgn(text);
    } catch (e) {
      this.notify(`PGN refused: ${e.message}`);
      return;
    }
    if (!this.confirmDiscard()) return;
    await this.cancelSearch();
    this.board.cancelInput();
    this.game.adopt(parsed);
    this.viewPly = null;
    this.best = null;
    this.analysis.clear();
    this.engine.send('ucinewgame');
    this.afterChange();
    this.notify(`Game loaded, ${parsed.moves.length} plies: browse it, Analyse it, or Resume game to play on`);
  }

  view(ply) {
    if (ply === null || ply >= this.game.plies) ply = null;
    this.viewPly = ply === null ? null : Math.max(0, ply);
    this.board.cancelInput();
    this.render();
    if (this.record.analysing && !this.record.analysisStopped) this.analyse();
  }

  exportText(kind) {
    return kind === 'pgn' ? this.game.pgn() : this.shown().fen();
  }

  export(kind) {
    this.exported = kind;
    const box = $('export');
    box.hidden = false;
    box.value = this.exportText(kind);
    box.select();
    navigator.clipboard?.writeText(box.value).catch(() => {});
  }

  async resign() {
    const r = this.record;
    r.result = this.game.resigned(r.human);
    this.sounds.play('end');
    await this.cancelSearch();
    this.afterChange();
  }

  async offerDraw() {
    if (!this.game.acceptsDraw()) {
      this.notify('TARVIK declines the draw');
      return;
    }
    this.record.result = { score: '1/2-1/2', text: 'Draw by agreement' };
    this.sounds.play('end');
    await this.cancelSearch();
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
    r.analysing = true;
    r.analysisStopped = false;
    r.result = null;
    $('engine-box').open = true;
    this.afterChange();
  }

  async stopAnalysis() {
    this.record.analysisStopped = true;
    await this.cancelSearch();
    this.afterChange();
  }

  async resume() {
    await this.cancelSearch();
    const r = this.record;
    r.analysing = false;
    r.turnStart = Date.now();
    r.result = this.game.resultOfPosition();
    this.viewPly = null;
    this.best = null;
    this.analysis.clear();
    $('engine-box').open = this.preferences.showThinking;
    this.afterChange();
  }

  // A new control or level takes effect at once in a game not yet begun,
  // else at the next game.
  settingChanged(what) {
    const r = this.record;
    if (this.game.plies === 0 && !r.analysing && !r.result) {
      this.game.reset(r.human, $('control').value, $('level').value || FULL, r.startFen);
      this.afterChange();
    } else {
      this.notify(`${what} from the next new game`);
    }
  }

  fillLevels() {
    const offered = offeredLevels(this.engine);
    const option = (value, text) => Object.assign(document.createElement('option'), { value, textContent: text });
    $('level').replaceChildren(...offered.map((l) => option(String(l.setting), levelLabel(l.setting))), option(FULL, levelLabel(FULL)));
    $('level').disabled = offered.length === 0;
    if (offered.length === 0) $('level').title = 'This engine plays at full strength only';
    if (!offered.some((l) => String(l.setting) === String(this.record.level))) this.record.level = FULL;
    $('multipv').disabled = !this.engine.has('MultiPV');
    $('multipv').value = String(this.lines());
  }

  wire() {
    const actions = {
      'new-game': () => this.confirmDiscard() && this.newGame(),
      'play-white': () => this.confirmDiscard() && this.newGame('w'),
      'play-black': () => this.confirmDiscard() && this.newGame('b'),
      'play-random': () => this.confirmDiscard() && this.newGame(Math.random() < 0.5 ? 'w' : 'b'),
      'flip': () => {
        this.record.flipped = !this.record.flipped;
        this.game.save();
        this.render();
      },
      'take-back': () => this.takeBack(),
      'resign': () => this.resign(),
      'offer-draw': () => this.offerDraw(),
      'rematch': () => this.rematch(),
      'analyse': () => this.analyseNow(),
      'stop': () => this.stopAnalysis(),
      'resume': () => this.resume(),
      'move-now': () => this.engine.searching && this.engine.send('stop'),
      'copy-pgn': () => this.export('pgn'),
      'copy-fen': () => this.export('fen'),
      'set-up': () => this.setUpFen(),
      'pgn-load': () => this.loadPgn($('pgn-input').value),
      'first': () => this.view(0),
      'previous': () => this.view((this.viewPly ?? this.game.plies) - 1),
      'next': () => this.view(this.viewPly === null ? null : this.viewPly + 1),
      'last': () => this.view(null),
    };
    for (const [id, action] of Object.entries(actions)) $(id).addEventListener('click', action);
    this.actions = actions;
    $('moves').addEventListener('click', (e) => {
      const b = e.target.closest('button[data-ply]');
      if (b) this.view(Number(b.dataset.ply));
    });
    $('move-form').addEventListener('submit', (e) => {
      e.preventDefault();
      this.typedMove($('move-input').value);
    });
    $('fen-input').addEventListener('keydown', (e) => e.key === 'Enter' && this.setUpFen());
    $('pgn-file').addEventListener('change', async () => {
      const file = $('pgn-file').files[0];
      if (!file) return;
      $('pgn-input').value = await file.text();
      this.loadPgn($('pgn-input').value);
    });
    $('control').addEventListener('change', () => this.settingChanged(CONTROLS[$('control').value].label));
    $('level').addEventListener('change', () => this.settingChanged(levelLabel($('level').value)));
    $('multipv').addEventListener('change', () => {
      if (Number($('multipv').value) === this.preferences.lines) return;
      this.preferences.lines = Number($('multipv').value);
      savePreferences(this.preferences);
      if (this.record.analysing && !this.record.analysisStopped) this.analyse();
    });
    $('sound').addEventListener('change', () => {
      this.preferences.sound = this.sounds.enabled = $('sound').checked;
      savePreferences(this.preferences);
    });
    $('engine-box').addEventListener('toggle', () => {
      if (this.record.analysing) return;
      this.preferences.showThinking = $('engine-box').open;
      savePreferences(this.preferences);
    });
    document.addEventListener('keydown', (e) => {
      // The board takes its own arrow keys, and fields theirs.
      if (e.target.closest('input, textarea, select, .cm-chessboard')) return;
      if (e.key === 'ArrowLeft') actions.previous();
      else if (e.key === 'ArrowRight') actions.next();
    });
    $('control').replaceChildren(
      ...Object.entries(CONTROLS).map(([key, c]) => Object.assign(document.createElement('option'), { value: key, textContent: c.label })),
    );
    $('multipv').replaceChildren(
      ...Array.from({ length: MAX_LINES }, (_, i) => Object.assign(document.createElement('option'), { value: String(i + 1), textContent: String(i + 1) })),
    );
    $('sound').checked = this.preferences.sound;
    // The clocks run on the wall clock; a side whose time is up loses.
    setInterval(() => {
      const side = this.clocks.flagged();
      if (side) {
        this.flag(side);
        this.game.save();
        this.render();
        return;
      }
      this.clocks.draw();
    }, 100);
    window.addEventListener('beforeunload', () => this.game.save());
  }

  async start() {
    this.wire();
    this.game.restore();
    $('engine-box').open = this.record.analysing || this.preferences.showThinking;
    this.render();
    if (!(await this.startEngine())) return;
    this.engineReady = true;
    this.fillLevels();
    this.engine.send('ucinewgame');
    // A reload resumes where the game was: with the engine on move it thinks.
    this.afterChange();
  }
}

const page = new Page();
page.start();

// For the tests: resolves once the engine has answered all that was sent.
window.tarvikPage = {
  engineIdle: () => page.engine.ready(),
  get searching() {
    return page.engine.searching;
  },
  get sent() {
    return [...page.engine.sent];
  },
  get build() {
    return page.engine.url === ENGINE_SCRIPTS.jspi ? 'jspi' : 'asyncify';
  },
  get sounds() {
    return [...page.sounds.played];
  },
};
