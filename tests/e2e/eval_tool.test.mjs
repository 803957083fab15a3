// tarvik-tool eval: one integer per FEN, in batch as with a single argument,
// and the engine's fatal line for a malformed FEN.
import { spawnSync } from 'node:child_process';

const tool = process.env.TARVIK_TOOL;
let failures = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok ? '' : `: ${detail}`}`);
  if (!ok) failures++;
}

function run(args, input) {
  return spawnSync(tool, ['eval', ...args], { input, encoding: 'utf8' });
}

const INITIAL = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const cases = [
  [INITIAL, '0'],
  ['8/8/8/8/8/2K5/7R/k7 w - -', '21620'],
  ['8/8/8/8/8/2K5/7R/k7 b - -', '-21620'],
  ['4k3/8/8/8/8/8/4P3/4K3 w - -', '309'],
  ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1', '-14'],
  ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1', '14'],
];

const batch = run([], cases.map(([fen]) => fen).join('\n') + '\n');
check('batch exit status', batch.status === 0, `status ${batch.status}`);
check('batch answers', batch.stdout === cases.map(([, v]) => v + '\n').join(''), JSON.stringify(batch.stdout));

// A repeated position answers the same from the evaluation hash.
const again = run([], `${INITIAL}\n${INITIAL}\r\n`);
check('repeated position', again.stdout === '0\n0\n', JSON.stringify(again.stdout));

const single = run(INITIAL.split(' '));
check('FEN as arguments', single.status === 0 && single.stdout === '0\n', JSON.stringify(single.stdout));

const bad = run([], `${INITIAL}\nrnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n${INITIAL}\n`);
check('malformed FEN ends the batch', bad.status === 1 && bad.stdout === '0\n??tarvik::1903\n',
  `status ${bad.status} ${JSON.stringify(bad.stdout)}`);

process.exit(failures ? 1 : 0);
