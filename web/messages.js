// The page's words to the player: the status line, a passing notice, and the
// questions it asks before it throws something away.
const $ = (id) => document.getElementById(id);

export function setStatus(text, notice = false) {
  $('status').textContent = text;
  $('status').classList.toggle('notice', notice);
}

// A passing word (a refused move or FEN), until the next change.
export function notify(text) {
  setStatus(text, true);
}

// True when nothing is lost, or the player agrees to lose the game.
export function confirmDiscard(game) {
  return !game.running || window.confirm('Discard the game in progress?');
}
