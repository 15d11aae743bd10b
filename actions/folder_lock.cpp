#include "actions/folder_lock.h"

#include "core/app_state.h"
#include "core/platform.h"

namespace varonel {

namespace {

TaskResult refused(const std::string& message) {
    LOG("!! " + message);
    return {false, message};
}

// Releases on every way out of the body, an exception included: a lock kept
// by the window after a failed task would refuse all its later actions.
struct HeldLock {
    FolderLock lock;
    ~HeldLock() {
        appState.changingFiles = false;
        releaseFolderLock(lock);
    }
};

}  // namespace

std::string folderLockPath(const std::string& pluginFolder) { return pluginFolder + "/" + FOLDER_LOCK_NAME; }

TaskResult whileFolderLocked(const Installation& installation, const std::function<TaskResult()>& body) {
    if (installation.xplaneRoot.empty() || installation.pluginFolder.empty() ||
        !fileStatus(installation.xplaneRoot).isFolder)
        return body();
    // A fresh install has no plugin folder yet; the pass would make it anyway.
    createFolders(installation.pluginFolder);
    const std::string path = folderLockPath(installation.pluginFolder);
    HeldLock held;
    if (!acquireFolderLock(path, held.lock)) {
        if (held.lock.heldElsewhere) return refused(FOLDER_BUSY_TEXT);
        return refused("could not take the lock " + path + " (" + systemErrorText(held.lock.errorCode) +
                       ") - nothing was changed");
    }
    appState.changingFiles = true;
    return body();
}

}  // namespace varonel
