#pragma once

namespace varonel {

// Makes sure only one launcher runs at a time.

inline constexpr const char* SINGLE_INSTANCE_NAME = "VaronelLauncher.single";
inline constexpr const char* ALREADY_RUNNING_TEXT = "Varonel Launcher is already running.";

// Tries to take the single-instance lock `attempts` times, waiting
// `delayMs` after each failed attempt. True once it is held.
bool takeSingleInstance(int attempts = 24, int delayMs = 500);

}  // namespace varonel
