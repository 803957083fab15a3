// The levels a player can choose: names for some of the engine's UCI_Elo
// settings, each with the Elo it measured (on Stockfish 15.1's UCI_Elo
// scale, 10 s + 0.1 s games, bench/levels-match: see doc/levels.md),
// and full strength. `setting` is what the engine is told, `elo` what the
// player is shown.
export const FULL = 'full';
export const FULL_ELO = 1867;

export const LEVELS = [
  { name: 'Beginner', setting: 600, elo: 645 },
  { name: 'Casual', setting: 900, elo: 876 },
  { name: 'Improver', setting: 1050, elo: 1036 },
  { name: 'Club player', setting: 1350, elo: 1336 },
  { name: 'Strong club player', setting: 1500, elo: 1510 },
  { name: 'Expert', setting: 1650, elo: 1633 },
];

// The level of a picker value ('full' or a setting, as text or number).
export function levelOf(value) {
  return LEVELS.find((l) => String(l.setting) === String(value)) ?? null;
}

// "Casual (876)", or "Full strength (1867)".
export function levelLabel(value) {
  const level = levelOf(value);
  return level ? `${level.name} (${level.elo})` : `Full strength (${FULL_ELO})`;
}

// The levels an engine offers: those within its UCI_Elo range, none when it
// cannot limit its strength.
export function offeredLevels(engine) {
  const elo = engine.options.UCI_Elo;
  if (!elo || !engine.has('UCI_LimitStrength')) return [];
  const min = Number(elo.min ?? -Infinity);
  const max = Number(elo.max ?? Infinity);
  return LEVELS.filter((l) => l.setting >= min && l.setting < max);
}
