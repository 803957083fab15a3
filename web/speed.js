// Runs the tool's bench in a worker and shows its lines; the last one holds
// the node signature and the speed.
const worker = new Worker('tarvik-tool.js?arg=bench');
const output = document.getElementById('output');
let last = '';
worker.onmessage = (event) => {
  if (typeof event.data === 'object' && 'exit' in event.data) {
    document.getElementById('result').textContent = event.data.exit === 0 ? last : `bench ended with status ${event.data.exit}`;
    return;
  }
  last = String(event.data);
  output.textContent += last + '\n';
};
