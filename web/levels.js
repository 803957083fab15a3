// The levels a player can choose: names for the engine's UCI_Elo settings,
// and full strength. The Elo figures are placeholders until the levels are
// calibrated against Stockfish's UCI_Elo scale; fill the measured ones in here.
export const FULL = 'full';

export const LEVELS = [
  { name: 'Beginner', elo: 800 },
  { name: 'Casual', elo: 1100 },
  { name: 'Club', elo: 1400 },
  { name: 'Strong club', elo: 1700 },
];

// The level of a picker value ('full' or an Elo number, as text or number).
export function levelOf(value) {
  return LEVELS.find((l) => String(l.elo) === String(value)) ?? null;
}

// "Club (1400)", or "Full strength".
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
