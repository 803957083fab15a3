// The player's settings beside the game (sound, lines, the thinking shown),
// in the browser's storage.
const PREFERENCES_KEY = 'tarvik-preferences';

export function loadPreferences() {
  const defaults = { sound: true, lines: 3, showThinking: false };
  try {
    return { ...defaults, ...JSON.parse(localStorage.getItem(PREFERENCES_KEY)) };
  } catch {
    return defaults;
  }
}

export function savePreferences(preferences) {
  try {
    localStorage.setItem(PREFERENCES_KEY, JSON.stringify(preferences));
  } catch {
    // as with the game
  }
}
