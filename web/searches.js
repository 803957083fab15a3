// The engine's side of the page: its start in the worker, its options, its
// search for a move in a game and the infinite analysis of the position shown.
import { uciToMove } from './game.js';
import { resultOf } from './rules.js';
import { Engine, ENGINE_SCRIPTS, parseInfo } from './engine.js';
import { FULL } from './levels.js';
import { announce, notify } from './messages.js';

export const MAX_LINES = 5;

export class Searches {
  constructor(page) {
    this.page = page;
    this.token = 0; // bumped to forget the answer of a search already running
    this.ready = false;
    this.use(new Engine());
  }

  get game() {
    return this.page.game;
  }

  use(engine) {
    this.engine = engine;
    engine.onEnd = () => this.page.render();
    document.getElementById('build').textContent =
      `engine: WebAssembly, ${engine.url === ENGINE_SCRIPTS.jspi ? 'Promise Integration' : 'Asyncify'}`;
  }

  // The engine's handshake; a Promise Integration build that fails to start
  // gives way to the Asyncify one.
  async start() {
    try {
      await this.engine.start();
    } catch {
      if (this.engine.url !== ENGINE_SCRIPTS.jspi) {
        this.page.render();
        return false;
      }
      this.engine.stopWorker();
      this.use(new Engine(ENGINE_SCRIPTS.asyncify));
      return this.start();
    }
    this.ready = true;
    return true;
  }

  // Starts the engine's search for its move when it is on move and idle.
  maybeThink() {
    if (this.page.review?.running) return;
    if (this.game.engineToMove() && this.ready && !this.engine.searching) this.thinkAndMove();
  }

  // The level in a game, full strength and the lines chosen in analysis;
  // sent between searches only.
  setOptions(analysing) {
    const level = analysing ? FULL : this.game.record.level;
    const limited = level !== FULL && this.engine.has('UCI_Elo');
    this.engine.setOption('UCI_LimitStrength', limited ? 'true' : 'false');
    if (limited) this.engine.setOption('UCI_Elo', level);
    this.engine.setOption('MultiPV', analysing ? this.lines() : 1);
  }

  lines() {
    const wanted = Number(this.page.preferences.lines) || 1;
    return this.engine.has('MultiPV') ? Math.min(MAX_LINES, Math.max(1, wanted)) : 1;
  }

  async thinkAndMove() {
    const token = ++this.token;
    const page = this.page;
    const root = this.game.chess.fen();
    this.setOptions(false);
    page.analysis.start(root);
    let score = null;
    const move = await this.engine.search(this.game.positionCommand(), page.clocks.goCommand(), (line) => {
      if (token !== this.token) return;
      page.analysis.info(line);
      const info = parseInfo(line);
      if (info.score && !info.bound && (info.multipv ?? 1) === 1) score = info.score;
    });
    if (token !== this.token || !this.game.engineToMove() || this.game.chess.fen() !== root) {
      // A search that was called off: once whoever called it off has made
      // its change, the engine may be on move all the same.
      setTimeout(() => this.maybeThink(), 0);
      return;
    }
    if (score) this.game.noteEngineScore(score);
    if (page.play(uciToMove(move))) {
      announce(`TARVIK played ${this.game.moveName(this.game.plies)}`);
    } else if (!this.game.record.result) {
      notify(`The engine answered ${move}, which is not a legal move here`);
    }
  }

  async analyse() {
    if (this.page.review?.running) return;
    const token = ++this.token;
    const page = this.page;
    await this.engine.stop();
    if (token !== this.token || !this.game.record.analysing) return;
    const root = page.shown();
    page.analysis.start(root.fen());
    page.render();
    if (root.isGameOver()) {
      page.analysis.showResult(resultOf(root).score);
      return;
    }
    this.setOptions(true);
    await this.engine.search(page.shownCommand(), 'go infinite',
      (line) => token === this.token && page.analysis.info(line));
  }

  cancel() {
    this.token++;
    return this.engine.stop();
  }
}
