#pragma once
// What both platform flavours share behind core/platform.h; only the
// platform_* files include this.
#include <string>

#include "core/platform.h"

namespace varonel {

// Consults the test hook before a file or folder operation; when it says
// fail, sets the thread's file error to the chosen code (as the system would)
// and returns true.
bool faulted(FileOp op, const std::string& path);

// True, with the error INVALID_PATH set, when the path holds a NUL byte:
// checked before every system call that takes a path.
bool refusedPath(const std::string& path);
// The same for an entry name of a held folder, which must also be one name:
// not empty, not "." or "..", without a separator.
bool refusedEntryName(const std::string& name);

// Sets the error lastFileError reports (errno / SetLastError), so a failure's
// own error survives the clean-up calls after it.
void setLastFileError(int code);

}  // namespace varonel
