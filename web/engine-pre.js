// Runs inside the engine's worker before the engine starts. The page posts
// input lines (strings) to the worker; each output line goes back as a string,
// and the end of the program (a fatal check) as {exit: status}.
Module.tarvikInput = {
  chunks: [],
  wake: null,
  push(text) {
    this.chunks.push(new TextEncoder().encode(text.endsWith('\n') ? text : text + '\n'));
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },
  waiting() {
    return this.chunks.length > 0;
  },
  // At most `size` bytes of the first line; waits until one is there.
  async next(size) {
    while (this.chunks.length === 0) await new Promise((resolve) => (this.wake = resolve));
    const first = this.chunks[0];
    if (first.length <= size) return this.chunks.shift();
    this.chunks[0] = first.subarray(size);
    return first.subarray(0, size);
  },
  // One turn of the worker's event loop, so that posted lines are taken in.
  // A message to itself, not setTimeout, whose nested calls wait 4 ms each.
  channel: new MessageChannel(),
  turn() {
    return new Promise((resolve) => {
      this.channel.port1.onmessage = () => resolve();
      this.channel.port2.postMessage(0);
    });
  },
};
Module.print = (line) => postMessage(line);
Module.printErr = (line) => postMessage(line);
Module.onExit = (status) => postMessage({ exit: status });
Module.onAbort = (what) => postMessage({ exit: String(what) });
onmessage = (event) => Module.tarvikInput.push(String(event.data));
