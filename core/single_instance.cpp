/*
 * Tries the platform single-instance lock under SINGLE_INSTANCE_NAME, sleeping delayMs after each
 * failed attempt.
 */
#include "core/single_instance.h"

#include <chrono>
#include <thread>

#include "core/platform.h"

namespace varonel {

bool takeSingleInstance(int attempts, int delayMs) {
    for (int i = 0; i < attempts; ++i) {
        if (acquireSingleInstanceLock(SINGLE_INSTANCE_NAME)) return true;
        // This also waits after the last failed attempt; with the defaults that is at most 24 ×
        // 500 ms = 12 s before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    return false;
}

}  // namespace varonel
