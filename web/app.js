// The page: a game against TARVIK, or analysis. Its parts: the game record
// and its storage (game.js), the clocks (clocks.js), the board (board.js),
// the engine in its worker (engine.js) and its searches (searches.js), the
// analysis view (analysis.js), the game's flow (flow.js), what is shown
// (view.js), the controls (controls.js), and games in and out (transfer.js).
// A part that adds to the page after a game (a review) wires itself in here,
// beside the controls.
import { ENGINE_SCRIPTS } from './engine.js';
import { Page, $ } from './flow.js';
import { fillLevels, wireControls } from './controls.js';
import { Review, material } from './review.js';

// The review's model and the openings' table, files beside the page; the
// page goes on without them (no review, no opening names).
const load = (file) => fetch(file).then((r) => (r.ok ? r.json() : null)).catch(() => null);

async function start(page) {
  wireControls(page);
  const [model, openings] = await Promise.all([load('review.json'), load('openings.json')]);
  page.review = new Review(page, model);
  if (page.review.core) page.analysis.useModel(page.review.core, material);
  page.openings = openings;
  // The clocks run on the wall clock.
  setInterval(() => page.tick(), 100);
  window.addEventListener('beforeunload', () => page.game.save());
  page.game.restore();
  $('engine-box').open = page.record.analysing || page.preferences.showThinking;
  page.render();
  if (!(await page.searches.start())) return;
  fillLevels(page);
  page.engine.send('ucinewgame');
  // A reload resumes where the game was: with the engine on move it thinks.
  page.afterChange();
}

const page = new Page();
start(page);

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
