// Standard input for the engine's readers. Natively it is the C stream with
// poll(2); the browser build reads the lines that the page posts to the
// engine's worker (stdin_port_web.cpp).
#pragma once

namespace tarvik {

// The next character of standard input, or EOF at its end.
int stdin_getc();

// As fgets on standard input: at most size - 1 characters, up to and with the
// newline, then a zero. False at the end of input.
bool stdin_gets(char* line, int size);

// True when a read would not wait: a character or the end of input is there.
bool stdin_ready();

// Up to `size` bytes of what has arrived, waiting only when nothing has; 0 at
// the end of input. Readers that take it keep a partial line themselves.
int stdin_read(char* buffer, int size);

}  // namespace tarvik
