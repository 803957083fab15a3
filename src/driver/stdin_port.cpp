#ifndef __EMSCRIPTEN__

#include "driver/stdin_port.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarvik {

int stdin_read(char* buffer, int size) {
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer, std::size_t(size));
        if (n >= 0) return int(n);
        if (errno != EINTR) return 0;
    }
}

bool stdin_ready() {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace tarvik

#endif
