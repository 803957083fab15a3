// The two clocks: what is left on each side, which one runs, and where each
// stands. A side's clock starts with that side's first move, so neither side
// loses time before it has moved; each clock sits on its player's edge of the
// board, labelled with its player's name. The clocks' fields of the game
// record (`clocks` and `turnStart`) are written here only.

// The clocks' fields of a new game's record under `control`.
export function startingClocks(control) {
  return { clocks: { w: control.base ?? 0, b: control.base ?? 0 }, turnStart: Date.now() };
}

// The clock on move goes on from where it stood when the page went away.
export function resumedTurnStart(saved) {
  return Date.now() - Math.max(0, saved.savedAt - saved.turnStart);
}

export class Clocks {
  constructor(game, elements) {
    this.game = game; // the Game
    this.elements = elements; // {w, b, top, bottom}: the clocks and the two edges
  }

  get record() {
    return this.game.record;
  }

  running(side) {
    const r = this.record;
    return !this.game.control.movetime && !r.result && !r.analysing && this.game.turn === side &&
      this.game.movesBy(side) > 0;
  }

  // What is left on `side`'s clock now.
  remaining(side) {
    const ms = this.record.clocks[side];
    return this.running(side) ? ms - (Date.now() - this.record.turnStart) : ms;
  }

  // What `side` has left as it makes a move: null when its time was up.
  leftAtMove(side) {
    const left = this.remaining(side);
    return this.running(side) && left <= 0 ? null : left;
  }

  // Books a move that `side` made with `left` on its clock; the other side's
  // turn begins.
  booked(side, left) {
    if (!this.game.control.movetime && !this.record.analysing) this.record.clocks[side] = left + this.game.control.inc;
    this.restart();
  }

  // The side on move's turn begins now (after a take-back or on resuming).
  restart() {
    this.record.turnStart = Date.now();
  }

  // Freezes the side on move's clock where it stands (analysis takes over).
  hold() {
    const side = this.game.turn;
    if (!this.game.control.movetime) this.record.clocks[side] = this.remaining(side);
  }

  // `side`'s time is up.
  expire(side) {
    this.record.clocks[side] = 0;
  }

  // The side whose time is up, or null.
  flagged() {
    const side = this.game.turn;
    return this.running(side) && this.remaining(side) <= 0 ? side : null;
  }

  goCommand() {
    const c = this.game.control;
    if (c.movetime) return `go movetime ${c.movetime}`;
    const w = Math.max(0, Math.round(this.remaining('w')));
    const b = Math.max(0, Math.round(this.remaining('b')));
    return `go wtime ${w} btime ${b} winc ${c.inc} binc ${c.inc}`;
  }

  static format(ms) {
    ms = Math.max(0, ms);
    const tenths = Math.floor(ms / 100);
    const m = Math.floor(tenths / 600);
    const s = Math.floor((tenths % 600) / 10);
    const clock = `${m}:${String(s).padStart(2, '0')}`;
    return ms < 10_000 ? `${clock}.${tenths % 10}` : clock;
  }

  // Puts each clock on its player's edge and shows the times.
  place(orientation) {
    const bottom = orientation;
    for (const side of ['w', 'b']) {
      const el = this.elements[side];
      const edge = side === bottom ? 'bottom' : 'top';
      const label = this.game.playerName(side, true);
      if (el.parentElement !== this.elements[edge]) this.elements[edge].append(el);
      el.dataset.edge = edge;
      el.dataset.label = label;
      el.setAttribute('aria-label', `${label}'s clock (${side === 'w' ? 'White' : 'Black'})`);
    }
    this.draw();
  }

  draw() {
    const c = this.game.control;
    for (const side of ['w', 'b']) {
      const el = this.elements[side];
      el.textContent = c.movetime ? `${c.movetime / 1000} s/move` : Clocks.format(this.remaining(side));
      el.classList.toggle('running', this.running(side));
    }
  }
}
