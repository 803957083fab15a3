// The board: cm-chessboard with its own extensions (markers for the selected
// piece and its legal targets, an arrow for the engine's best move, the
// promotion dialog, and the accessibility extension for the keyboard and
// screen readers), plus the marks of the last move and a king in check.
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './vendor/cm-chessboard/src/Chessboard.js';
import { Extension, EXTENSION_POINT } from './vendor/cm-chessboard/src/model/Extension.js';
import { Markers } from './vendor/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from './vendor/cm-chessboard/src/extensions/arrows/Arrows.js';
import {
  PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE,
} from './vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Accessibility } from './vendor/cm-chessboard/src/extensions/accessibility/Accessibility.js';

export { COLOR };

const SELECTED = { class: 'marker-selected', slice: 'markerSquare' };
const TARGET = { class: 'marker-target', slice: 'markerDot', position: 'above', legal: true };
const CAPTURE = { class: 'marker-capture', slice: 'markerCircle', position: 'above', legal: true };

// Markers whose legal-target marks carry the square they name.
class MoveMarkers extends Markers {
  drawMarker(marker) {
    const group = super.drawMarker(marker);
    if (marker.type.legal) group.setAttribute('data-legal-target', marker.square);
    return group;
  }
}

// The promotion dialog, out of the accessibility tree while it is closed
// (an empty dialog is all a screen reader would find there).
class HiddenPromotionDialog extends PromotionDialog {
  constructor(chessboard, props) {
    super(chessboard, props);
    this.promotionDialogGroup.setAttribute('aria-hidden', 'true');
  }
  setDisplayState(displayState) {
    super.setDisplayState(displayState);
    if (this.isPromotionDialogShown()) this.promotionDialogGroup.removeAttribute('aria-hidden');
    else this.promotionDialogGroup.setAttribute('aria-hidden', 'true');
  }
}

// Marks the last move and a king in check on the squares themselves, again
// after each redraw of the board.
class SquareMarks extends Extension {
  constructor(chessboard) {
    super(chessboard);
    this.marks = {};
    this.registerExtensionPoint(EXTENSION_POINT.afterRedrawBoard, () => this.apply());
  }
  set(marks) {
    this.marks = marks;
    this.apply();
  }
  apply() {
    for (const rect of this.chessboard.context.querySelectorAll('rect[data-square]')) {
      const square = rect.getAttribute('data-square');
      rect.classList.toggle('last-move', this.marks.last?.includes(square) ?? false);
      rect.classList.toggle('in-check', this.marks.check === square);
    }
  }
}

export class Board {
  // `rules` answers for the page: movesFrom(square) gives the legal moves
  // (chess.js's verbose form) that may be made from there now, none when the
  // player may not move; play(move) makes one; refused(from, to) is told of
  // a move that is not legal.
  constructor(element, rules) {
    this.rules = rules;
    this.targets = [];
    this.promoting = false;
    this.instant = false; // the next position is drawn without animation (a dropped piece)
    this.board = new Chessboard(element, {
      position: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
      assetsUrl: './vendor/cm-chessboard/assets/',
      style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
      extensions: [
        { class: SquareMarks },
        { class: MoveMarkers, props: { autoMarkers: null } },
        { class: Arrows },
        { class: HiddenPromotionDialog, props: { language: 'en' } },
        { class: Accessibility, props: { language: 'en', keyboardMoveInput: true, movePieceForm: false } },
      ],
    });
    this.orientation = this.board.getOrientation(); // the one asked for last
    this.turning = null; // the turn under way
    this.marks = this.board.getExtension(SquareMarks);
    this.board.enableMoveInput((event) => this.input(event));
    this.byKeyboard = false; // whether the move being made came from the keys
    element.addEventListener('pointerdown', () => (this.byKeyboard = false), true);
    element.addEventListener('keydown', () => (this.byKeyboard = true), true);
  }

  // The board asks when a move starts and when it is to be made; the move is
  // played once the board has moved the piece itself.
  input(event) {
    switch (event.type) {
      case INPUT_EVENT_TYPE.moveInputStarted: {
        this.clearTargets();
        if (this.promoting) return false;
        this.targets = this.rules.movesFrom(event.squareFrom);
        if (this.targets.length === 0) return false;
        this.showTargets(event.squareFrom);
        return true;
      }
      case INPUT_EVENT_TYPE.validateMoveInput: {
        const legal = this.targets.filter((m) => m.from === event.squareFrom && m.to === event.squareTo);
        const own = this.board.getPiece(event.squareTo)?.[0] === this.board.getPiece(event.squareFrom)?.[0];
        this.clearTargets();
        if (legal.length === 0) {
          // Clicking another piece of one's own picks that piece instead.
          if (!own) this.rules.refused(event.squareFrom, event.squareTo);
          return false;
        }
        // The board completes a click move with its own animation, and takes
        // no new input until every animation queued before it has run: the
        // engine's reply would come and go in that time, and the player's next
        // click with it. Without it, the next move can start at once.
        event.animate = false;
        const { from, to, color } = legal[0];
        if (legal[0].promotion || this.byKeyboard) {
          // The keyboard's input keeps no state that waits for animations,
          // and tells a screen reader of the move only when the board makes it.
          setTimeout(() => (legal[0].promotion ? this.promote(from, to, color) : this.rules.play({ from, to })));
          return true;
        }
        // The board would finish the move itself, and take no new input until
        // every animation queued before that had run: the engine's reply would
        // come in that time, and the player's next click be lost. So the board
        // is told no, at once ready again, and the page draws the move: a click
        // move glides, a dragged piece stays where it was dropped.
        this.instant = this.pieceHidden(from);
        setTimeout(() => this.rules.play({ from, to }));
        return false;
      }
      case INPUT_EVENT_TYPE.moveInputCanceled:
        this.clearTargets();
        return undefined;
    }
    return undefined;
  }

  // A dragged piece's own image is hidden while it is carried.
  pieceHidden(square) {
    return this.board.context.querySelector(`.pieces g[data-square="${square}"]`)?.getAttribute('visibility') === 'hidden';
  }

  showTargets(from) {
    this.board.addMarker(SELECTED, from);
    for (const m of this.targets) {
      if (m.promotion && m.promotion !== 'q') continue;
      this.board.addMarker(m.captured ? CAPTURE : TARGET, m.to);
    }
  }

  clearTargets() {
    this.board.removeMarkers(SELECTED);
    this.board.removeMarkers(TARGET);
    this.board.removeMarkers(CAPTURE);
  }

  // The library's dialog on the promotion square; cancelled, the pawn goes back.
  promote(from, to, color) {
    this.promoting = true;
    this.board.showPromotionDialog(to, color, (result) => {
      this.promoting = false;
      if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
        this.rules.play({ from, to, promotion: result.piece[1] });
      } else {
        this.rules.play(null);
      }
    });
  }

  // Draws a position: its FEN, the last move's squares, the checked king's
  // square, which side is at the bottom, and the best move's arrow.
  draw({ fen, last, check, orientation, arrow }) {
    this.turnTo(orientation);
    if (this.board.getPosition() !== fen.split(' ')[0]) {
      this.clearTargets();
      this.board.setPosition(fen, !this.instant);
    }
    this.instant = false;
    this.marks.set({ last, check });
    const shown = this.board.getArrows()[0];
    if ((shown ? shown.from + shown.to : null) !== (arrow ? arrow.slice(0, 4) : null)) {
      this.board.removeArrows();
      if (arrow) this.board.addArrow(ARROW_TYPE.info, arrow.slice(0, 2), arrow.slice(2, 4));
    }
  }

  // The board turns in its queue, and refuses (with a warning) to be turned
  // again while it turns: the last orientation asked for waits its turn.
  turnTo(orientation) {
    this.orientation = orientation;
    if (this.turning || this.board.getOrientation() === orientation) return;
    this.clearTargets();
    this.turning = this.board.setOrientation(orientation).then(() => {
      this.turning = null;
      this.turnTo(this.orientation);
    });
  }

  // Ends a move the player has begun (a new position came in meanwhile).
  cancelInput() {
    this.clearTargets();
    this.board.cancelMoveInput?.();
  }
}
