// Runs inside the tool's worker (the speed page): the words after "?" in the
// worker's address are the tool's arguments; its output lines go to the page,
// then {exit: status}.
Module.arguments = new URLSearchParams(self.location.search).getAll('arg');
Module.print = (line) => postMessage(line);
Module.printErr = (line) => postMessage(line);
Module.onExit = (status) => postMessage({ exit: status });
