#pragma once
// The answer of the folder dialog in flight, shared between the thread that
// waits for the user and the window's thread. Each system's picker opens a
// run and finishes it; reading the answer is the same everywhere.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace varonel {

struct DialogRun {
    std::mutex mutex;
    int64_t id = -1;  // the dialog's process where it is one, for closing it
    bool open = false;
    bool answered = false;
    std::string folder;
};

// Makes the open run the current one (what folderDialogOpen and
// takeChosenFolder read).
std::shared_ptr<DialogRun> startDialogRun(int64_t id = -1);
// The run now current; null before the first dialog.
std::shared_ptr<DialogRun> currentDialogRun();
// Called by the waiting thread with the folder chosen (empty after a cancel).
void finishDialogRun(DialogRun& run, const std::string& folder);

}  // namespace varonel
