/*
 * Keeps the current dialog run in one shared pointer read by the window's thread, while each
 * waiting thread holds its own reference and finishes that run under its mutex. Each
 * startDialogRun replaces current, so an older thread then finishes only its own object.
 */
#include "ui/folder_dialog_run.h"

#include "ui/folder_dialog.h"

namespace varonel {

namespace {

std::shared_ptr<DialogRun> current;

}  // namespace

std::shared_ptr<DialogRun> startDialogRun(int64_t id) {
    auto run = std::make_shared<DialogRun>();
    run->id = id;
    run->open = true;
    current = run;
    return run;
}

std::shared_ptr<DialogRun> currentDialogRun() { return current; }

void finishDialogRun(DialogRun& run, const std::string& folder) {
    std::lock_guard<std::mutex> lock(run.mutex);
    run.open = false;
    run.id = -1;
    run.answered = !folder.empty();
    run.folder = folder;
}

bool folderDialogOpen() {
    if (!current) return false;
    std::lock_guard<std::mutex> lock(current->mutex);
    return current->open;
}

// An answer is taken once: answered is cleared, so later calls return false until another dialog
// answers.
bool takeChosenFolder(std::string& folder) {
    if (!current) return false;
    std::lock_guard<std::mutex> lock(current->mutex);
    if (current->open) return false;
    const bool answered = current->answered;
    folder = current->folder;
    current->answered = false;
    return answered;
}

TypedFolder& typedFolder() {
    static TypedFolder typed;
    return typed;
}

}  // namespace varonel
