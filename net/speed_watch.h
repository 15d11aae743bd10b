#pragma once
// The low-speed rule as both back ends apply it: fewer than
// MIN_BYTES_PER_SECOND over the last window (the first window counted from
// the request's start) gives the request up. A server that drips its answer
// a byte a second never trips the silence time-out, and would otherwise hold
// the pilot until the overall deadline.
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace varonel {

struct SpeedWatch {
    using Clock = std::chrono::steady_clock;

    SpeedWatch(int windowMs, Clock::time_point start);

    // True when, `received` bytes having arrived by `now`, the last window
    // brought fewer than MIN_BYTES_PER_SECOND; `rate` then gets its bytes per
    // second. Call it whenever bytes arrive, and now and then while none do.
    bool tooSlow(int64_t received, Clock::time_point now, int64_t& rate);

private:
    std::chrono::milliseconds window;
    Clock::time_point start;
    std::deque<std::pair<Clock::time_point, int64_t>> samples;  // bytes received by then, oldest first
};

}  // namespace varonel
