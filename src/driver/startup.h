// Start-up: streams, signal, banner, every table allocated once, keys built.
#pragma once

namespace tarvik {

constexpr const char* VERSION_TEXT = "3.51 XV";

// Makes standard output and input unbuffered (also done again by "new").
void unbuffer_streams();

// Runs the start-up sequence up to the prompt. With `engine` false (the tool,
// the tests) it prints nothing and leaves the journal alone.
void start_up(bool engine);

}  // namespace tarvik
