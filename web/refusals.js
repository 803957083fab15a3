// Why a FEN is refused, in a sentence a player understands: chess.js's
// messages and the engine's refusal codes, each put in words.
const CHESS_JS = [
  [/six space-delimited fields/, 'a FEN needs six fields: the pieces, the side to move, castling, en passant and the two move counters'],
  [/move number must be a positive integer/, 'the move number (the last field) must be a whole number from 1 up'],
  [/half move counter/, 'the count of moves since the last capture or pawn move (the fifth field) must be a whole number'],
  [/illegal en-passant square/, 'the en-passant square is not one a pawn can just have passed over'],
  [/en-passant square is invalid/, 'the en-passant field must be "-" or a square on the third or sixth rank'],
  [/castling availability is invalid/, 'the castling field must be "-" or some of the letters KQkq'],
  [/side-to-move is invalid/, 'the side to move must be "w" or "b"'],
  [/does not contain 8 '\/'-delimited rows/, 'the board must have eight ranks, separated by "/"'],
  [/consecutive number/, 'a rank has two digits in a row; write the empty squares as one number'],
  [/invalid piece/, 'the board holds a letter that is no piece (pieces are KQRBNP, black in lower case)'],
  [/too many squares in rank/, 'a rank has more or fewer than eight squares'],
  [/missing white king/, 'White has no king'],
  [/missing black king/, 'Black has no king'],
  [/too many white kings/, 'White has more than one king'],
  [/too many black kings/, 'Black has more than one king'],
];

// The engine's "malformed FEN (N)": N names the check that refused it.
const ENGINE = {
  1903: 'the board holds a letter that is no piece',
  1904: 'one side has more pieces of a kind than a game can bring about',
  1924: 'a rank has more or fewer than eight squares',
  1925: 'a rank has more or fewer than eight squares',
  1946: 'the side to move must be "w" or "b"',
  1949: 'the side to move must be "w" or "b"',
  1964: 'the castling field must be "-" or some of the letters KQkq',
  1981: 'the castling field must be "-" or some of the letters KQkq',
  1986: 'the castling field must be "-" or some of the letters KQkq',
  1999: 'the en-passant field must be "-" or a square',
  2005: 'the en-passant field must be "-" or a square',
  2008: 'White must have exactly one king',
  2009: 'Black must have exactly one king',
  2030: 'the side not to move is in check',
  4487: 'the position has more legal moves than the engine can list',
};

// The sentence for chess.js's error message, or the message itself.
export function chessJsReason(message) {
  const found = CHESS_JS.find(([pattern]) => pattern.test(message));
  return found ? found[1] : message.replace(/^Invalid FEN: /, '');
}

// The sentence for the engine's refusal line ("malformed FEN (2030), ...").
export function engineReason(line) {
  const code = line.match(/malformed FEN \((\d+)\)/)?.[1];
  if (code && ENGINE[code]) return ENGINE[code];
  if (/^malformed FEN/.test(line)) return 'the engine cannot read it as a FEN';
  return line;
}

// "FEN refused: the side not to move is in check."
export function refusalText(reason) {
  return `FEN refused: ${reason}.`;
}
