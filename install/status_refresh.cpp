#include "install/status_refresh.h"

#include <map>
#include <mutex>

#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "install/plugin_platform.h"
#include "pass/pass_journal.h"
#include "scenery/cut_mark.h"
#include "scenery/restore.h"
#include "xplane/user_settings.h"

namespace varonel {

StatusState statusState;

std::string readPluginVersion(const std::string& pluginFolder) {
    if (pluginFolder.empty()) return {};
    std::string line;
    if (!readFirstLine(pluginFolder + "/version.txt", line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

SuppressionStatus cutsInPlace(const Manifest& manifest) {
    // As the outdated-copies scan judges a file: its row, and its mark when
    // it has one, still describe it.
    std::map<std::string, bool> inPlace;
    Manifest counted = manifest;
    counted.dropIf([&](const ManifestRow& row) {
        auto known = inPlace.find(row.file);
        if (known == inPlace.end()) {
            const CutRecord recorded = manifest.cutOf(row.file);
            const CutRecord mark = readCutMark(row.file);
            known = inPlace
                        .emplace(row.file, recorded.valid && cutRecordHolds(recorded, row.file) &&
                                               (!mark.valid || cutRecordHolds(mark, row.file)))
                        .first;
        }
        return !known->second;
    });
    return counted.status();
}

namespace {

// An unknown installation has no manifest (and must not be looked for at
// "/"): its copy is empty.
StatusState readStatus(const Installation& installation, const Manifest& manifest) {
    const std::string& pluginFolder = installation.pluginFolder;
    StatusState status;
    status.suppression = cutsInPlace(manifest);
    status.passUnfinished = passUnfinished(pluginFolder);
    status.xplaneRunning = isXPlaneRunning(installation.xplaneRoot);
    status.pluginPresent = !pluginFolder.empty() && fileStatus(pluginBinaryPath(pluginFolder)).exists;
    status.pluginVersion = readPluginVersion(pluginFolder);
    status.bridge = detectXPilotBridge(pluginFolder);
    return status;
}

}  // namespace

void refreshStatus(bool full) {
    Installation installation;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        installation = appState.installation;
    }
    // The window copies the state every frame: the files, the process list
    // and the backup scan are read without the lock, then published at once.
    // The manifest is read once for the summary and the backup scan.
    const Manifest manifest = Manifest::read(installation.pluginFolder);
    StatusState fresh = readStatus(installation, manifest);
    if (full) fresh.outdatedCopyList = outdatedCopies(installation.xplaneRoot, manifest);
    std::lock_guard<std::mutex> lock(stateMutex);
    // Browse may have named another installation meanwhile; its own refresh
    // follows, and this one must not overwrite it with the old folder's facts.
    if (appState.installation.xplaneRoot != installation.xplaneRoot) return;
    if (!full) fresh.outdatedCopyList = std::move(statusState.outdatedCopyList);
    statusState = std::move(fresh);
}

}  // namespace varonel
