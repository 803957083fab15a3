// The engine's entry: start-up, then the game loop until the input ends.
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "position/board.h"

int main() {
    tarvik::start_up(true);
    // The game loop returns only at the end of input; every further read would
    // fail at once, so the program ends there.
    tarvik::game_loop(tarvik::BLACK);
    return 0;
}
