#include "xplane/user_settings.h"

#include "core/durable_file.h"
#include "core/platform.h"

namespace varonel {

namespace {

constexpr const char* REMEMBERED_ROOT_NAME = "/xproot.txt";
constexpr const char* RESTORE_ON_QUIT_NAME = "/restore-on-quit.txt";

// The data folder is created only when something is written into it. A
// setting is replaced whole, so a crash never leaves half of one.
void writeSetting(const char* name, const std::string& text) {
    std::string folder = userDataFolder();
    if (folder.empty()) return;
    createFolders(folder);
    replaceFileWithText(folder + name, PART_SUFFIX, text);
}

}  // namespace

std::string rememberedRootFile() {
    std::string folder = userDataFolder();
    return folder.empty() ? std::string() : folder + REMEMBERED_ROOT_NAME;
}

void rememberXPlaneRoot(const std::string& folder) { writeSetting(REMEMBERED_ROOT_NAME, folder); }

bool readFirstLine(const std::string& path, std::string& line) {
    line.clear();
    std::string text;
    if (!readWholeFile(path, text) || text.empty()) return false;
    line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool readRestoreOnQuit() {
    std::string folder = userDataFolder();
    if (folder.empty()) return true;
    std::string line;
    if (!readFirstLine(folder + RESTORE_ON_QUIT_NAME, line)) return true;
    return line != "0" && line != "false";
}

void saveRestoreOnQuit(bool on) { writeSetting(RESTORE_ON_QUIT_NAME, on ? "1" : "0"); }

}  // namespace varonel
