// Browse on Windows: the system's folder picker (IFileOpenDialog picking
// folders) on a thread of its own, owned by the window. The window is modal
// to it and takes no input meanwhile, but the frame loop keeps drawing, so the
// log and a running task's progress stay live.
#include "ui/folder_dialog.h"

#include <thread>

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "core/platform_win32.h"
#include "ui/folder_dialog_run.h"
#include "ui/window_win32.h"

namespace varonel {

namespace {

// The folder the user chose, with "/" separators; empty after a cancel or
// when the dialog cannot be shown. It opens at `startFolder` when that names
// a folder, not at the picker's last place.
std::string askForFolder(HWND owner, const std::string& startFolder) {
    std::string folder;
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(wideText(FOLDER_DIALOG_TITLE).c_str());
        std::string native = startFolder;
        for (char& c : native)
            if (c == '/') c = '\\';
        IShellItem* start = nullptr;
        if (!native.empty() &&
            SUCCEEDED(::SHCreateItemFromParsingName(wideText(native).c_str(), nullptr, IID_PPV_ARGS(&start)))) {
            dialog->SetFolder(start);
            start->Release();
        }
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

std::string folderDialogStart(const std::string& xplaneRoot) {
    if (!xplaneRoot.empty()) return xplaneRoot;
    wchar_t profile[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile))) return {};
    return utf8Text(profile);
}

bool openFolderDialog(const std::string& startFolder) {
    if (folderDialogOpen()) return true;
    std::thread([dialog = startDialogRun(), owner = mainWindow, startFolder] {
        finishDialogRun(*dialog, askForFolder(owner, startFolder));
    }).detach();
    return true;
}

}  // namespace varonel
