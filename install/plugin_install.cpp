#include "install/plugin_install.h"

#include "core/platform.h"
#include "core/sim_process.h"
#include "install/package_check.h"
#include "install/plugin_platform.h"
#include "install/release_url.h"
#include "install/signature.h"
#include "install/status_refresh.h"
#include "install/unpack.h"
#include "net/http.h"
#include "scenery/manifest.h"
#include "scenery/safe_copy.h"

namespace varonel {

namespace {

constexpr const char* WHAT = "plugin package";

void say(const LogSink& progress, const std::string& line) {
    if (progress) progress(line);
}

bool refuse(std::string& message, const std::string& why) {
    message = why;
    return false;
}

// Why `published` may not replace the installed plugin (empty when it may):
// only a newer version, or the installed one again when the pilot chose so.
// An older build, however well signed, would take fixes away. A plugin
// without a known version (no binary, no readable version.txt) takes any.
std::string versionRefusal(const std::string& pluginFolder, const std::string& published, bool sameVersionAgain) {
    if (!fileStatus(pluginBinaryPath(pluginFolder)).exists) return {};
    const std::string installed = readPluginVersion(pluginFolder);
    if (!isVersionNumber(installed) || isNewerVersion(published, installed)) return {};
    if (isNewerVersion(installed, published))
        return "the published plugin " + published + " is older than the installed " + installed + " - refusing it";
    if (sameVersionAgain) return {};
    return "Varonel " + installed + " is installed already - it is installed again only when you ask for it";
}

bool startsWithPK(const std::string& path) {
    FileHandle file;
    if (!openForRead(path, file)) return false;
    char head[2] = {};
    const int64_t n = readSome(file, head, sizeof head);
    closeFile(file);
    return n == 2 && head[0] == 'P' && head[1] == 'K';
}

// Copies every file below `source` over the same place below `target`, each
// through a safe copy so no plugin file is ever left half-written. On failure
// `failed` names the file that could not be written.
bool copyTree(const std::string& source, const std::string& target, std::string& failed) {
    if (!createFolders(target)) {
        failed = target;
        return false;
    }
    for (const std::string& name : listFolder(source)) {
        const std::string from = source + "/" + name;
        const std::string to = target + "/" + name;
        if (fileStatus(from).isFolder) {
            if (!copyTree(from, to, failed)) return false;
        } else if (!copyFileSafely(from, to)) {
            failed = to;
            return false;
        }
    }
    return true;
}

}  // namespace

bool installPlugin(const std::string& xplaneRoot, const std::string& pluginFolder, const ServerEndpoint& server,
                   const VersionInfo& published, const std::string& releaseKey, const LogSink& progress,
                   std::string& message, const PluginInstallChoice& choice) {
    // Without an installation the plugin folder would be "" and the copy would land at the top of the disk.
    if (xplaneRoot.empty() || pluginFolder.empty())
        return refuse(message, "no X-Plane folder is known - choose it first");
    if (isXPlaneRunning(xplaneRoot))
        return refuse(message, "X-Plane is running - close it first (the plugin file is locked while the sim is up)");
    if (Manifest::read(pluginFolder).status().suppressed)
        return refuse(message, "the scenery is still suppressed - restore it before changing the plugin");
    // The version becomes part of file names (the temporary files, the
    // backup of the old binary) and of the signed statement.
    const std::string& version = published.version;
    if (!isVersionNumber(version))
        return refuse(message, "the published plugin version \"" + version + "\" is not a version number");
    const std::string older = versionRefusal(pluginFolder, version, choice.sameVersionAgain);
    if (!older.empty()) return refuse(message, older);

    const std::string base = temporaryFolder() + "Varonel-" + version;
    const std::string zip = base + ".zip";
    const std::string stage = base + "-stage";

    std::string path;
    if (!downloadPathOnServer(published.url, path))
        return refuse(message, std::string("the published download is not on ") + defaultServerHost);
    if (!isSigned(published.sig, WHAT, message)) return false;

    say(progress, "Downloading " + version + "...");
    std::string failure;
    const bool downloaded = httpDownload(server, path, zip, DOWNLOAD_TIMEOUT_SECONDS, true, failure, choice.download,
                                         {std::chrono::steady_clock::time_point::max(), choice.cancel});
    const int64_t size = downloaded ? fileStatus(zip).size : 0;
    std::string refusal;
    if (choice.cancel && choice.cancel->load())
        refusal = "the download was cancelled - nothing was installed";
    else if (size == 0)
        refusal = failure.empty() ? "download failed: " + server.host + path : failure;
    else if (size < SMALLEST_PLUGIN_PACKAGE)
        refusal = "the download was only " + std::to_string(size) + " bytes - that is not a plugin";
    else if (!startsWithPK(zip))
        refusal = "that download was not a plugin package";
    if (!refusal.empty() || !verifyRelease(zip, PLUGIN_PLATFORM, version, published.sig, releaseKey, WHAT, message)) {
        removeFile(zip);  // an earlier attempt's package must not stay behind either
        return refusal.empty() ? false : refuse(message, refusal);
    }

    // Start from an empty stage of our own: whatever an earlier attempt (or
    // another user of a shared temporary folder) left there must not end up
    // in the plugin folder.
    if (!removeFolderTree(stage) || fileStatus(stage).exists) {
        removeFile(zip);
        return refuse(message, "could not clear " + stage);
    }
    createFolders(stage);
    say(progress, "Unpacking...");
    if (!unpackZip(zip, stage, message)) {
        removeFile(zip);
        return false;
    }
    const std::string source = stage + "/" + PLUGIN_PACKAGE_FOLDER;
    if (!fileStatus(pluginBinaryPath(source)).exists) return refuse(message, "the package did not contain Varonel.xpl");
    const std::string why = packageRefusal(source, pluginFolder);
    if (!why.empty()) return refuse(message, why);

    const std::string binary = pluginBinaryPath(pluginFolder);
    copyFileSafely(binary, binary + ".bak-" + version);  // a first install has no old binary to keep

    std::string failed;
    if (!copyTree(source, pluginFolder, failed))
        return refuse(message, "could not write into the plugin folder: " + failed);
    const std::string versionFile = pluginFolder + "/version.txt";
    if (!writeFileSafely(versionFile, version)) return refuse(message, "could not write " + versionFile);

    removeFile(zip);
    removeFolderTree(stage);
    say(progress, "Installed Varonel " + version + ".");
    return true;
}

}  // namespace varonel
