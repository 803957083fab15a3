// Standard input for the engine's readers. Natively it is the C stream with
// poll(2); the browser build reads the lines that the page posts to the
// engine's worker (stdin_port_web.cpp).
#pragma once

namespace tarvik {

// True when a read would not wait: a character or the end of input is there.
bool stdin_ready();

// Up to `size` bytes of what has arrived, waiting only when nothing has; 0 at
// the end of input. The line reader (driver/input.h) keeps a partial line.
int stdin_read(char* buffer, int size);

}  // namespace tarvik
