#pragma once
// The check at the end of a pass: is what is on disk what the manifest says
// the pass wrote?
#include <string>

#include "core/app_state.h"

struct PassCheck {
    bool anyFileSeen = false;  // a row named a file (or its backup) still on disk
    int mismatches = 0;
};

// Compares the size in the first row of every recorded file with the file
// now. Rows of files gone together with their backup are dropped (and the
// manifest saved).
PassCheck checkAgainstManifest(const std::string& pluginFolder, const LogSink& log);
