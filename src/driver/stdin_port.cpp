#ifndef __EMSCRIPTEN__

#include "driver/stdin_port.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace tarvik {

int stdin_getc() {
    return std::getchar();
}

bool stdin_gets(char* line, int size) {
    return std::fgets(line, size, stdin) != nullptr;
}

bool stdin_ready() {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace tarvik

#endif
