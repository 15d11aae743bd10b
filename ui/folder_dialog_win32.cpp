// Browse on Windows: the system's folder picker (IFileOpenDialog picking
// folders) on a thread of its own, owned by the window. The window is modal
// to it and takes no input meanwhile, but the frame loop keeps drawing, so the
// log and a running task's progress stay live.
#include "ui/folder_dialog.h"

#include <memory>
#include <mutex>
#include <thread>

#include <windows.h>

#include <shobjidl.h>

#include "core/platform_win32.h"
#include "ui/window_win32.h"

namespace {

// What the dialog's thread shares with the window's thread.
struct DialogRun {
    std::mutex mutex;
    bool open = false;
    bool answered = false;
    std::string folder;
};

std::shared_ptr<DialogRun> current;

// The folder the user chose, with "/" separators; empty after a cancel or
// when the dialog cannot be shown.
std::string askForFolder(HWND owner) {
    std::string folder;
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(wideText(FOLDER_DIALOG_TITLE).c_str());
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                folder = utf8Text(path);
                for (char& c : folder)
                    if (c == '\\') c = '/';
                ::CoTaskMemFree(path);
            }
            item->Release();
        }
        dialog->Release();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return folder;
}

}  // namespace

bool openFolderDialog() {
    if (folderDialogOpen()) return true;
    auto dialog = std::make_shared<DialogRun>();
    dialog->open = true;
    current = dialog;
    std::thread([dialog, owner = mainWindow] {
        const std::string folder = askForFolder(owner);
        std::lock_guard<std::mutex> lock(dialog->mutex);
        dialog->open = false;
        dialog->answered = !folder.empty();
        dialog->folder = folder;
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
    const bool answered = current->answered;
    folder = current->folder;
    current->answered = false;
    return answered;
}

TypedFolder& typedFolder() {
    static TypedFolder typed;
    return typed;
}
