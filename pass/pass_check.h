#pragma once
// The check at the end of a pass: is what is on disk what the manifest says
// the pass wrote?
#include <string>

#include "core/shared_types.h"
#include "scenery/manifest.h"

namespace varonel {

struct PassCheck {
    bool anyFileSeen = false;  // a row named a file (or its backup) still on disk
    int mismatches = 0;
};

// Compares the size in the first row of every recorded file with the file
// now. Rows of files gone together with their backup are dropped (and the
// manifest saved). The pass's copy of the manifest says what its file says
// (it is read again after a failed save), so it is not read once more here.
PassCheck checkAgainstManifest(Manifest& manifest, const LogSink& log);

}  // namespace varonel
