#include "net/speed_watch.h"

#include "net/http.h"

namespace varonel {

namespace {

// Samples closer together than this are one: a fast transfer reports
// thousands of times a second, and the window needs only its edges.
constexpr std::chrono::milliseconds SAMPLE_STEP{100};

}  // namespace

SpeedWatch::SpeedWatch(int windowMs, Clock::time_point begun) : window(windowMs), start(begun) {
    samples.emplace_back(begun, 0);
}

bool SpeedWatch::tooSlow(int64_t received, Clock::time_point now, int64_t& rate) {
    if (now - samples.back().first >= SAMPLE_STEP) samples.emplace_back(now, received);
    // Keep the newest sample that is at least a window old: the window's start.
    while (samples.size() > 1 && samples[1].first <= now - window) samples.pop_front();
    if (now - start < window) return false;
    const auto& [since, then] = samples.front();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    rate = ms > 0 ? (received - then) * 1000 / ms : 0;
    return rate < MIN_BYTES_PER_SECOND;
}

}  // namespace varonel
