#pragma once
// The lock every action that changes files of an X-Plane folder holds for its
// whole run. The window's single-instance rule only keeps one launcher per
// user; this lock lives in the X-Plane folder itself, so two launchers of two
// users (or a sandboxed copy, or sudo) never cut or restore one folder at once.
#include <functional>
#include <string>

#include "core/app_state.h"

namespace varonel {

// The lock file, kept in the plugin folder (and left there: see FolderLock).
inline constexpr const char* FOLDER_LOCK_NAME = ".varonel-lock";

inline constexpr const char* FOLDER_BUSY_TEXT =
    "another Varonel Launcher is changing the scenery of this X-Plane folder right now - try again when it has "
    "finished";

// pluginFolder + "/" + FOLDER_LOCK_NAME.
std::string folderLockPath(const std::string& pluginFolder);

// Runs `body` while holding the lock of the X-Plane folder of `installation` and
// returns its result. When another process holds the lock, or it cannot be
// taken, logs "!! " + why and returns that failure without running `body`.
// Without a known X-Plane folder there is nothing to lock: `body` runs and
// reports that itself.
TaskResult whileFolderLocked(const Installation& installation, const std::function<TaskResult()>& body);

}  // namespace varonel
