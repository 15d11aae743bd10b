#pragma once
// The launcher's two small settings files in the user data folder: the
// remembered X-Plane folder (xproot.txt) and the restore-on-quit option
// (restore-on-quit.txt). Without a user data folder nothing is read or written.
#include <string>

namespace varonel {

// Path of xproot.txt, or empty when the user data folder is unknown.
std::string rememberedRootFile();

// Writes the folder to xproot.txt as it is, without a line break. Write errors
// are not reported.
void rememberXPlaneRoot(const std::string& folder);

// The first line of `path` without its line break; false when the file is
// missing or holds no line.
bool readFirstLine(const std::string& path, std::string& line);

// Off only when the first line of restore-on-quit.txt is exactly "0" or
// "false"; a missing or empty file, or no user data folder, means on.
bool readRestoreOnQuit();

// Stores "1" or "0"; failures are silent (the option still holds for this run).
void saveRestoreOnQuit(bool on);

}  // namespace varonel
