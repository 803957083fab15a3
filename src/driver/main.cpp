// The engine's entry: start-up, then the game loop for good.
#include <cstdio>
#include <cstring>

#include "driver/startup.h"

int main() {
    tarvik::start_up(true);
    // Until the game loop exists: read lines until quit or the end of input.
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "quit", 4) == 0) break;
    }
    return 0;
}
