// The page's controls: the buttons, the move list, the typed move, the
// pickers and the keys, each handed to the game's flow, the transfers or the
// player's preferences.
import { CONTROLS } from './game.js';
import { savePreferences } from './preferences.js';
import { FULL, levelLabel, offeredLevels } from './levels.js';
import { MAX_LINES } from './searches.js';
import { confirmDiscard, confirmResign, notify } from './messages.js';
import { exportTo, loadPgn, setUpFen } from './transfer.js';
import { variationClick } from './variations.js';

const $ = (id) => document.getElementById(id);
const option = (value, text) => Object.assign(document.createElement('option'), { value, textContent: text });

// A new control or level takes effect at once in a game not yet begun,
// else at the next game.
function settingChanged(page, what) {
  const { game, record: r } = page;
  if (game.plies === 0 && !r.analysing && !r.result) {
    game.reset(r.human, $('control').value, $('level').value || FULL, r.startFen);
    page.afterChange();
  } else {
    notify(`${what} from the next new game`);
  }
}

// The levels and lines the engine offers, once it has said what it has.
export function fillLevels(page) {
  const offered = offeredLevels(page.engine);
  $('level').replaceChildren(...offered.map((l) => option(String(l.setting), levelLabel(l.setting))), option(FULL, levelLabel(FULL)));
  $('level').disabled = offered.length === 0;
  if (offered.length === 0) $('level').title = 'This engine plays at full strength only';
  if (!offered.some((l) => String(l.setting) === String(page.record.level))) page.game.setLevel(FULL);
  $('multipv').disabled = !page.engine.has('MultiPV');
  $('multipv').value = String(page.searches.lines());
}

export function wireControls(page) {
  const { game, preferences } = page;
  const fresh = (side) => confirmDiscard(game) && page.newGame(side);
  const actions = {
    'new-game': () => fresh(),
    'play-white': () => fresh('w'),
    'play-black': () => fresh('b'),
    'play-random': () => fresh(Math.random() < 0.5 ? 'w' : 'b'),
    'flip': () => {
      game.flip();
      game.save();
      page.render();
    },
    'take-back': () => page.takeBack(),
    'resign': () => confirmResign() && page.resign(),
    'offer-draw': () => page.offerDraw(),
    'rematch': () => page.rematch(),
    'analyse': () => page.analyseNow(),
    'stop': () => page.stopAnalysis(),
    'resume': () => page.resume(),
    'move-now': () => page.engine.searching && page.engine.send('stop'),
    'copy-pgn': () => exportTo(page, 'pgn'),
    'copy-fen': () => exportTo(page, 'fen'),
    'set-up': () => setUpFen(page),
    'pgn-load': () => loadPgn(page, $('pgn-input').value),
    'first': () => page.view(0),
    'previous': () => (page.viewLine ? page.stepLine(-1) : page.view((page.viewPly ?? game.plies) - 1)),
    'next': () => (page.viewLine ? page.stepLine(1) : page.view(page.viewPly === null ? null : page.viewPly + 1)),
    'last': () => page.view(null),
  };
  for (const [id, action] of Object.entries(actions)) $(id).addEventListener('click', action);
  $('moves').addEventListener('click', (e) => {
    if (variationClick(page, e.target)) return;
    const b = e.target.closest('button[data-ply]');
    if (b) page.view(Number(b.dataset.ply));
  });
  $('move-form').addEventListener('submit', (e) => {
    e.preventDefault();
    page.typedMove($('move-input').value);
  });
  $('fen-input').addEventListener('keydown', (e) => e.key === 'Enter' && setUpFen(page));
  $('pgn-file').addEventListener('change', async () => {
    const file = $('pgn-file').files[0];
    if (!file) return;
    $('pgn-input').value = await file.text();
    loadPgn(page, $('pgn-input').value);
  });
  $('control').addEventListener('change', () => settingChanged(page, CONTROLS[$('control').value].label));
  $('level').addEventListener('change', () => settingChanged(page, levelLabel($('level').value)));
  $('multipv').addEventListener('change', () => {
    if (Number($('multipv').value) === preferences.lines) return;
    preferences.lines = Number($('multipv').value);
    savePreferences(preferences);
    if (page.record.analysing && !page.record.analysisStopped) page.searches.analyse();
  });
  $('sound').addEventListener('change', () => {
    preferences.sound = page.sounds.enabled = $('sound').checked;
    savePreferences(preferences);
  });
  $('engine-box').addEventListener('toggle', () => {
    if (page.record.analysing) return;
    preferences.showThinking = $('engine-box').open;
    savePreferences(preferences);
  });
  document.addEventListener('keydown', (e) => {
    // The board takes its own arrow keys, and fields theirs.
    if (e.target.closest('input, textarea, select, .cm-chessboard')) return;
    if (e.key === 'ArrowLeft') actions.previous();
    else if (e.key === 'ArrowRight') actions.next();
  });
  $('control').replaceChildren(...Object.entries(CONTROLS).map(([key, c]) => option(key, c.label)));
  $('multipv').replaceChildren(...Array.from({ length: MAX_LINES }, (_, i) => option(String(i + 1), String(i + 1))));
  $('sound').checked = preferences.sound;
}
