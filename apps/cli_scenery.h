#pragma once
// The command-line tool's scenery commands: the window's scenery buttons and
// its Custom Sceneries list, each running the same task code.
#include <string>
#include <vector>

namespace varonel {

// The lines --help shows for these commands.
extern const char* const SCENERY_COMMANDS_HELP;

bool isSceneryCommand(const std::string& command);

// Runs the command after the start-up steps; prints the log as it comes.
// 0 on success; 1 with the "!! " line on stderr on failure; 2 for a usage
// error.
int runSceneryCommand(const std::string& command, const std::vector<std::string>& operands);

}  // namespace varonel
