// The page's words to the player: the status line, a passing word, the
// engine's moves told to a screen reader, and the questions the page asks.
const $ = (id) => document.getElementById(id);

// `kind`: null for the state of play, 'notice' for a refusal or a fault,
// 'info' for a passing word that is neither.
export function setStatus(text, kind = null) {
  $('status').textContent = text;
  $('status').classList.toggle('notice', kind === 'notice');
  $('status').classList.toggle('info', kind === 'info');
}

// A refusal (a move or FEN that is not taken), until the next change.
export function notify(text) {
  setStatus(text, 'notice');
}

// A passing word that is no refusal (a game loaded), until the next change.
export function inform(text) {
  setStatus(text, 'info');
}

// Tells a screen reader what the engine did ("TARVIK played 12... Nf6").
export function announce(text) {
  $('announce').textContent = text;
}

export function confirmResign() {
  return window.confirm('Resign this game?');
}

// Asks `question` with a button for each of `choices` ({value, label}) and
// Cancel; resolves to the value chosen, or null.
export function ask(question, choices) {
  const dialog = $('choice');
  $('choice-text').textContent = question;
  const buttons = choices.map(({ value, label }) => {
    const b = Object.assign(document.createElement('button'), { type: 'button', textContent: label });
    b.dataset.value = value;
    return b;
  });
  const cancel = Object.assign(document.createElement('button'), { type: 'button', textContent: 'Cancel' });
  $('choice-buttons').replaceChildren(...buttons, cancel);
  return new Promise((resolve) => {
    const done = (value) => {
      dialog.removeEventListener('close', closed);
      if (dialog.open) dialog.close();
      resolve(value);
    };
    const closed = () => done(null);
    for (const b of buttons) b.addEventListener('click', () => done(b.dataset.value));
    cancel.addEventListener('click', () => done(null));
    dialog.addEventListener('close', closed);
    dialog.showModal();
    buttons[0].focus();
  });
}

// Which side the player takes (or `extra`'s choices beside them).
export function askSide(question, extra = []) {
  return ask(question, [{ value: 'w', label: 'Play as White' }, { value: 'b', label: 'Play as Black' }, ...extra]);
}

// True when nothing is lost, or the player agrees to lose the game.
export function confirmDiscard(game) {
  return !game.running || window.confirm('Discard the game in progress?');
}
