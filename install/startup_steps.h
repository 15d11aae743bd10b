#pragma once
// The start-up steps the window and the command-line tool share: everything
// before the window opens.
#include <string>
#include <vector>

struct StartupOptions {
    // The process's arguments, program name first.
    std::vector<std::string> arguments;
    // An X-Plane folder given on the command line; empty to search for one.
    std::string xplaneFolder;
};

// Reads the command line, the stored setting and the X-Plane folder into the
// shared state, refreshes the status and writes the first log line. Runs
// before any other thread touches the shared state.
void prepareLauncher(const StartupOptions& options);

// The first background task, "checking": the maps from the server, then the
// scenery packs matched against them.
inline constexpr const char* STARTUP_CHECK_LABEL = "checking";
void startupCheck();

// The first log line for a known or unknown X-Plane folder.
std::string firstLogLine(const std::string& xplaneRoot);
