// Runs before the engine starts in the Promise Integration build (after
// engine-pre.js). The two input calls that wait return promises: wrapped in
// WebAssembly.Suspending they suspend the engine's stack until their promise
// settles, and main runs through WebAssembly.promising, so the runtime must
// not call it itself.
Module.noInitialRun = true;
// A failure is reported as the program's end, so that the page can turn to
// the Asyncify build.
Module.instantiateWasm = (imports, receiveInstance) => {
  const failed = (e) => postMessage({ exit: `the engine could not be loaded: ${e}` });
  try {
    for (const name of ['web_read_input', 'web_yield']) {
      imports.env[name] = new WebAssembly.Suspending(imports.env[name]);
    }
    WebAssembly.instantiateStreaming(fetch(wasmBinaryFile, { credentials: 'same-origin' }), imports)
      .then((result) => receiveInstance(result.instance, result.module))
      .catch(failed);
  } catch (e) {
    failed(e);
  }
  return {};
};
Module.onRuntimeInitialized = () => {
  WebAssembly.promising(Module.asm.main)(0, 0)
    .then((status) => exit(status))
    // exit() has already reported through onExit, and ends with ExitStatus.
    .catch((e) => e instanceof ExitStatus || postMessage({ exit: String(e) }));
};
