// The levels a player can choose: names for the engine's UCI_Elo settings,
// and full strength. The names and settings follow the engine's calibration
// of its levels (bench/levels-match), whose measured Elo figures are not in
// yet: the numbers here are settings, not measurements. Fill the measured
// ones in here when they come.
export const FULL = 'full';

export const LEVELS = [
  { name: 'Beginner', elo: 600 },
  { name: 'Casual', elo: 900 },
  { name: 'Improver', elo: 1200 },
  { name: 'Strong club player', elo: 1500 },
];

// The level of a picker value ('full' or an Elo number, as text or number).
export function levelOf(value) {
  return LEVELS.find((l) => String(l.elo) === String(value)) ?? null;
}

// "Casual (900)", or "Full strength".
export function levelLabel(value) {
  const level = levelOf(value);
  return level ? `${level.name} (${level.elo})` : 'Full strength';
}

// The levels an engine offers: those within its UCI_Elo range, none when it
// cannot limit its strength.
export function offeredLevels(engine) {
  const elo = engine.options.UCI_Elo;
  if (!elo || !engine.has('UCI_LimitStrength')) return [];
  const min = Number(elo.min ?? -Infinity);
  const max = Number(elo.max ?? Infinity);
  return LEVELS.filter((l) => l.elo >= min && l.elo <= max);
}
