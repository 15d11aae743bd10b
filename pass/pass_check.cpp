#include "pass/pass_check.h"

#include <set>

#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"

PassCheck checkAgainstManifest(const std::string& pluginFolder, const LogSink& log) {
    PassCheck check;
    nlohmann::json manifest = loadManifest(pluginFolder);
    std::set<std::string> seen;
    bool dropped = false;
    for (size_t i = 0; i < manifest.size();) {
        const std::string file = manifestRowFile(manifest[i]);
        if (file.empty()) {
            ++i;
            continue;
        }
        FileStatus status = fileStatus(file);
        if (status.exists || fileStatus(backupPathOf(file)).exists) {
            // Only the first row of a file is checked; a missing file whose
            // backup is still there is never what we wrote.
            if (seen.insert(file).second && (!status.exists || manifestRowSize(manifest[i]) != status.size)) {
                if (log) log("!! not what we wrote: " + file);
                ++check.mismatches;
            }
            ++i;
            continue;
        }
        if (log) log("   gone      " + file + " - the pack was uninstalled; dropping its record");
        manifest.erase(manifest.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
    }
    if (dropped) saveManifest(pluginFolder, manifest);
    check.anyFileSeen = !seen.empty();
    return check;
}
