#include "install/package_check.h"

#include <vector>

#include "core/path_text.h"
#include "core/platform.h"
#include "packs/picks.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"
#include "scenery/taken_record.h"

namespace varonel {

namespace {

// Every file the launcher names with a suffix of its own holds this: the
// marks and backups (.varonel-cut, .varonel-orig), the files made whole
// before they take their place (.varonel-tmp, .varonel-part) and the folder
// lock (.varonel-lock).
constexpr const char* LAUNCHER_NAME_MARK = ".varonel-";

// Compared without case: on Windows either spelling is the same file.
bool isLaunchersOwn(const std::string& target, const std::string& pluginFolder) {
    const std::string path = asciiLower(target);
    if (path.find(LAUNCHER_NAME_MARK) != std::string::npos) return true;
    const std::string trash = asciiLower(trashFolderOf(pluginFolder));
    if (path == trash || path.rfind(trash + "/", 0) == 0) return true;
    for (const std::string& own : {pluginFolder + "/" + MANIFEST_FILE_NAME, pluginFolder + "/" + TAKEN_RECORD_FILE_NAME,
                                   picksPath(pluginFolder), dismissedPath(pluginFolder)})
        if (path == asciiLower(own)) return true;
    return false;
}

std::string refusalBelow(const std::string& source, const std::string& target, const std::string& relative,
                         const std::string& pluginFolder) {
    for (const std::string& name : listFolder(source)) {
        const std::string from = source + "/" + name;
        const std::string to = target + "/" + name;
        const std::string shown = relative + name;
        const FileStatus entry = fileStatus(from);
        if (!entry.isFolder && !entry.isRegular)
            return "the package holds " + shown + ", which is not a plain file or folder - refusing it";
        if (isLaunchersOwn(to, pluginFolder))
            return "the package would overwrite the launcher's own " + shown + " - refusing it";
        const FileStatus there = fileStatus(to);
        if (there.exists && !there.isFolder && !there.isRegular)
            return "the plugin folder's " + shown + " is not a plain file (a pipe or a device?) - refusing to write over it";
        if (entry.isFolder) {
            std::string why = refusalBelow(from, to, shown + "/", pluginFolder);
            if (!why.empty()) return why;
        }
    }
    return {};
}

}  // namespace

std::string packageRefusal(const std::string& source, const std::string& pluginFolder) {
    return refusalBelow(source, pluginFolder, "", pluginFolder);
}

}  // namespace varonel
