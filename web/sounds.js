// Short tones for a move and for a check or the end of a game, made with Web
// Audio (no sound files); the player can turn them off.
const TONES = {
  move: [{ freq: 520, at: 0, length: 0.06 }],
  capture: [{ freq: 380, at: 0, length: 0.08 }],
  check: [{ freq: 660, at: 0, length: 0.08 }, { freq: 880, at: 0.09, length: 0.1 }],
  end: [{ freq: 660, at: 0, length: 0.12 }, { freq: 520, at: 0.13, length: 0.12 }, { freq: 440, at: 0.26, length: 0.2 }],
};

export class Sounds {
  constructor(enabled) {
    this.enabled = enabled;
    this.context = null;
    this.played = []; // the names played, for the page's tests
  }

  // Which sound a move calls for: chess.js's move and the game after it.
  static kindOf(move, game) {
    if (game.isGameOver()) return 'end';
    if (game.isCheck()) return 'check';
    return move.captured ? 'capture' : 'move';
  }

  play(name) {
    if (!this.enabled) return;
    this.played.push(name);
    try {
      this.context ??= new AudioContext();
      const start = this.context.currentTime;
      for (const tone of TONES[name]) {
        const oscillator = this.context.createOscillator();
        const gain = this.context.createGain();
        oscillator.frequency.value = tone.freq;
        gain.gain.setValueAtTime(0.15, start + tone.at);
        gain.gain.exponentialRampToValueAtTime(0.001, start + tone.at + tone.length);
        oscillator.connect(gain).connect(this.context.destination);
        oscillator.start(start + tone.at);
        oscillator.stop(start + tone.at + tone.length);
      }
    } catch {
      // no audio here: the game goes on in silence
    }
  }
}
