// The time rules of the engine's searches, shared by both protocols.
#pragma once

namespace tarvik {

constexpr int ANALYZE_TIME_LIMIT = 1000000;  // seconds: analysis runs until input stops it
// The moves a clock is shared over when the GUI names no number: on a short
// clock a search takes at most this share of it, so that the moves come ever
// faster as the clock runs down and the time every move loses to the pipes
// and the GUI does not empty it.
constexpr int CLOCK_SHARE_MOVES = 30;

// The time per search on a clock of `centiseconds`: one twentieth of it, in
// whole seconds of processor time.
constexpr int clock_time_limit(int centiseconds) {
    return int((long long)centiseconds * 80 / 400 / 400);
}

}  // namespace tarvik
