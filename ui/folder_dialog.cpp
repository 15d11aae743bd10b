/*
 * Runs the desktop's folder picker as a child program. findProgram searches a PATH-style folder
 * list for zenity and then kdialog, folderDialogCommand builds the arguments, and openFolderDialog
 * starts the program and hands its output to a detached reader thread. The reader finishes the
 * DialogRun that startDialogRun made current, and the window's thread polls that run.
 * closeFolderDialog only asks the child to end, and the reader then finishes the run when the
 * output closes.
 */
#include "ui/folder_dialog.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/platform.h"
#include "ui/folder_dialog_run.h"

namespace varonel {

namespace {

std::string findProgram(const std::string& name, const std::string& searchPath) {
    size_t start = 0;
    // Loops while start ≤ size so the last segment is checked. Empty segments, as in
    // /usr/bin::/bin or a trailing colon, are skipped.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        if (!folder.empty()) {
            std::string path = folder + "/" + name;
            FileStatus status = fileStatus(path);
            // The first match wins, and folders with the program's name are passed over.
            if (status.exists && !status.isFolder) return path;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

std::vector<std::string> folderDialogCommand(const std::string& searchPath, const std::string& startFolder) {
    std::string zenity = findProgram("zenity", searchPath);
    if (!zenity.empty()) {
        std::vector<std::string> command = {zenity, "--file-selection", "--directory",
                                            std::string("--title=") + FOLDER_DIALOG_TITLE};
        // A trailing "/" opens the folder itself rather than selecting it in its parent.
        if (!startFolder.empty())
            command.push_back("--filename=" + startFolder + (startFolder.back() == '/' ? "" : "/"));
        return command;
    }
    std::string kdialog = findProgram("kdialog", searchPath);
    if (!kdialog.empty())
        return {kdialog, "--getexistingdirectory", startFolder.empty() ? "." : startFolder, "--title",
                FOLDER_DIALOG_TITLE};
    return {};
}

std::string folderDialogStart(const std::string& xplaneRoot) {
    if (!xplaneRoot.empty()) return xplaneRoot;
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

bool openFolderDialog(const std::string& startFolder) {
    // A call while a dialog is showing starts nothing and still returns true.
    if (folderDialogOpen()) return true;
    const char* path = std::getenv("PATH");
    std::vector<std::string> command = folderDialogCommand(path ? path : "", startFolder);
    if (command.empty()) return false;
    AnsweringProgram program;
    int error = 0;
    if (!startAnsweringProgram(command, program, error)) return false;
    // The reader waits for the line the dialog prints; the frame loop never
    // waits for it.
    std::thread([dialog = startDialogRun(program.id), program]() mutable {
        const std::string answer = readProgramAnswer(program, 64 * 1024);
        // Only the first line counts. An empty answer, as a cancel gives, leaves the run
        // unanswered.
        finishDialogRun(*dialog, answer.substr(0, answer.find('\n')));
    }).detach();
    return true;
}

void closeFolderDialog() {
    const std::shared_ptr<DialogRun> current = currentDialogRun();
    if (!current) return;
    int64_t id = -1;
    {
        std::lock_guard<std::mutex> lock(current->mutex);
        // id is copied under the lock and the end request is sent after the lock is released, so
        // the reader can finish the run meanwhile without waiting.
        if (!current->open) return;
        id = current->id;
    }
    // Ends the dialog only; the reader sees its output close and tidies up.
    askProgramToEnd(id);
}

}  // namespace varonel
