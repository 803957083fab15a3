// The engine's speed in this browser. Without arguments: the tool's bench in
// a worker (its last line holds the node signature and the speed). With
// ?engine: the engine itself, as the page runs it, searching each bench
// position to DEPTH (?depth=, 6 by default) over UCI; the result line sums
// the nodes and milliseconds of the last info line of each search. The
// engine's build is the page's choice, or ?build=jspi or ?build=asyncify.
import { Engine, ENGINE_SCRIPTS, engineBuild, parseInfo } from './engine.js';

const params = new URLSearchParams(location.search);
const output = document.getElementById('output');
const result = document.getElementById('result');
const show = (line) => (output.textContent += line + '\n');

if (params.has('engine')) {
  const positions = await (await fetch('bench-positions.txt')).text();
  const depth = Number(params.get('depth') ?? 6);
  const build = engineBuild();
  const engine = new Engine(ENGINE_SCRIPTS[build]);
  await engine.start();
  let nodes = 0;
  let ms = 0;
  for (const fen of positions.split('\n').filter(Boolean)) {
    let last = null;
    engine.send('ucinewgame');
    await engine.search(`position fen ${fen}`, `go depth ${depth}`, (line) => {
      const info = parseInfo(line);
      if (info.nodes !== undefined) last = info;
    });
    nodes += last?.nodes ?? 0;
    ms += last?.time ?? 0;
    show(`${fen}: ${last?.nodes} nodes ${last?.time} ms`);
  }
  result.textContent = `engine (${build}): ${nodes} nodes ${ms} ms ${Math.round((nodes * 1000) / Math.max(ms, 1))} nps`;
} else {
  const worker = new Worker('tarvik-tool.js?arg=bench');
  let last = '';
  worker.onmessage = (event) => {
    if (typeof event.data === 'object') {
      result.textContent = event.data.exit === 0 ? last : `bench ended with status ${event.data.exit}`;
      return;
    }
    last = String(event.data);
    show(last);
  };
}
