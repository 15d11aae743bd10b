#pragma once
// Work on a few threads at once, for jobs that mostly wait (on a server, on
// the disk) rather than compute.
#include <cstddef>
#include <functional>

// Calls job(i) for every i below count, up to `atOnce` at a time: on this
// thread and on up to atOnce - 1 others, each taking the next index. Returns
// when every call has returned. Without threads to spare it does them all
// here. `job` must not throw.
void runSideBySide(size_t count, size_t atOnce, const std::function<void(size_t)>& job);
