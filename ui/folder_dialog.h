#pragma once
// Browse: the desktop's own folder dialog, run beside the frame loop so the
// window keeps drawing while it is open. Where no dialog program exists the
// panel asks for the folder as typed text instead. Used on the window's
// thread only.
#include <string>
#include <vector>

namespace varonel {

inline constexpr const char* FOLDER_DIALOG_TITLE = "Where is X-Plane 12?";

// The command line of the first dialog program found: zenity, else kdialog,
// looked up in the folders of `searchPath` (PATH's form); empty when neither
// exists. It opens at `startFolder` when one is given (the X-Plane folder
// known, else the home folder), not at the picker's own "Recent".
std::vector<std::string> folderDialogCommand(const std::string& searchPath, const std::string& startFolder = "");

// Where the picker opens: the X-Plane folder when known, else $HOME.
std::string folderDialogStart(const std::string& xplaneRoot);

// Opens the dialog; false when there is no dialog program.
bool openFolderDialog(const std::string& startFolder = "");
// True from opening until the user answered.
bool folderDialogOpen();
// The folder chosen since the last call; false while open, after a cancel,
// or when nothing was asked.
bool takeChosenFolder(std::string& folder);
// Closes a dialog still open (when the window goes).
void closeFolderDialog();

// The typed-path fallback.
struct TypedFolder {
    bool shown = false;
    bool focus = false;  // takes the keyboard in the next frame
    char text[1024] = {};
};
TypedFolder& typedFolder();

}  // namespace varonel
