#include "ui/folder_dialog.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "core/platform.h"

namespace {

std::string findProgram(const std::string& name, const std::string& searchPath) {
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        if (!folder.empty()) {
            std::string path = folder + "/" + name;
            FileStatus status = fileStatus(path);
            if (status.exists && !status.isFolder) return path;
        }
        start = end + 1;
    }
    return {};
}

// What the dialog's reader thread shares with the window's thread.
struct DialogRun {
    std::mutex mutex;
    ChildProgram child;  // its id, for closing; the reader owns the pipe
    bool open = false;
    bool answered = false;
    std::string folder;
};

std::shared_ptr<DialogRun> current;

}  // namespace

std::vector<std::string> folderDialogCommand(const std::string& searchPath) {
    std::string zenity = findProgram("zenity", searchPath);
    if (!zenity.empty())
        return {zenity, "--file-selection", "--directory", std::string("--title=") + FOLDER_DIALOG_TITLE};
    std::string kdialog = findProgram("kdialog", searchPath);
    if (!kdialog.empty()) return {kdialog, "--getexistingdirectory", ".", "--title", FOLDER_DIALOG_TITLE};
    return {};
}

bool openFolderDialog() {
    if (folderDialogOpen()) return true;
    const char* path = std::getenv("PATH");
    std::vector<std::string> command = folderDialogCommand(path ? path : "");
    if (command.empty()) return false;
    auto dialog = std::make_shared<DialogRun>();
    ChildProgram child;
    int error = 0;
    if (!startProgramWithOutput(command, child, error)) return false;
    dialog->child = child;
    dialog->open = true;
    current = dialog;
    // The reader waits for the one line the dialog prints; the frame loop
    // never waits for it.
    std::thread([dialog, child]() mutable {
        std::string line;
        bool got = readProgramLine(child, line, 24 * 3600 * 1000);
        stopProgram(child);
        std::lock_guard<std::mutex> lock(dialog->mutex);
        dialog->open = false;
        dialog->answered = got && !line.empty();
        dialog->folder = line;
    }).detach();
    return true;
}

bool folderDialogOpen() {
    if (!current) return false;
    std::lock_guard<std::mutex> lock(current->mutex);
    return current->open;
}

bool takeChosenFolder(std::string& folder) {
    if (!current) return false;
    std::lock_guard<std::mutex> lock(current->mutex);
    if (current->open) return false;
    bool answered = current->answered;
    folder = current->folder;
    current->answered = false;
    return answered;
}

void closeFolderDialog() {
    if (!current) return;
    ChildProgram child;
    {
        std::lock_guard<std::mutex> lock(current->mutex);
        if (!current->open) return;
        child.id = current->child.id;
    }
    // Ends the dialog only; the reader sees its output close and tidies up.
    stopProgram(child);
}

TypedFolder& typedFolder() {
    static TypedFolder typed;
    return typed;
}
