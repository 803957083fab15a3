// The browser build's standard input. The worker's script (web/engine-pre.js)
// keeps the lines that the page posts; a read that finds none suspends the
// engine until one comes, and the poll during a search gives the worker's
// event loop a turn so that a posted "stop" can arrive at all. Two builds
// suspend in two ways: with Asyncify (any browser), or, built with
// TARVIK_WEB_JSPI, through JavaScript Promise Integration, where the two
// waiting calls are imports that return promises and the worker wraps them
// in WebAssembly.Suspending (web/engine-pre.js).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>

#include "driver/stdin_port.h"

// clang-format off
#ifdef TARVIK_WEB_JSPI
EM_JS(int, web_read_input, (unsigned char* buffer, int size), {
    return Module.tarvikInput.next(size).then((bytes) => {
        HEAPU8.set(bytes, buffer);
        return bytes.length;
    });
});

EM_JS(void, web_yield, (), {
    return Module.tarvikInput.turn();
});
#else
EM_ASYNC_JS(int, web_read_input, (unsigned char* buffer, int size), {
    const bytes = await Module.tarvikInput.next(size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

EM_ASYNC_JS(void, web_yield, (), {
    await Module.tarvikInput.turn();
});
#endif

EM_JS(int, web_input_waiting, (), {
    return Module.tarvikInput.waiting() ? 1 : 0;
});
// clang-format on

namespace tarvik {

namespace {

// A turn of the event loop costs a suspension (with Asyncify an unwinding and
// rewinding of the whole search stack): the poll takes one at most this often
// and otherwise looks only at what came.
constexpr double TURN_INTERVAL_MS = 10;
double last_turn_ms = 0;

}  // namespace

int stdin_read(char* bytes, int size) {
    return std::max(web_read_input(reinterpret_cast<unsigned char*>(bytes), size), 0);
}

bool stdin_ready() {
    if (web_input_waiting()) return true;
    const double now = emscripten_get_now();
    if (now - last_turn_ms < TURN_INTERVAL_MS) return false;
    last_turn_ms = now;
    web_yield();
    return web_input_waiting() != 0;
}

}  // namespace tarvik

#endif
