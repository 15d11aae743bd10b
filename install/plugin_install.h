#pragma once
// Installing the companion plugin: download the published package from the
// server in use, check its size, its zip signature and the maker's signature,
// unpack it into a stage folder, keep a copy of the old plugin binary, copy
// the package's Varonel/ over the plugin folder and write version.txt.
#include <atomic>
#include <string>

#include "core/shared_types.h"
#include "net/http.h"
#include "net/server_api.h"

namespace varonel {

// The fixed parts of an install, for the callers and the tests.
inline constexpr const char* PLUGIN_PACKAGE_FOLDER = "Varonel";
inline constexpr int64_t SMALLEST_PLUGIN_PACKAGE = 1024;

// What the pilot adds to an install: the explicit choice to install the
// installed version again, where the download's bytes are told (may be
// empty), and the Cancel that stops the download.
struct PluginInstallChoice {
    bool sameVersionAgain = false;
    DownloadProgress download;
    const std::atomic<bool>* cancel = nullptr;
};

// Installs `published` (its version, url and signature) into pluginFolder of
// the X-Plane folder xplaneRoot, downloading from `server` and checking the
// package against `releaseKey` (base64). Only a version newer than the
// installed one is taken (the same one again only by choice). Progress
// lines go to `progress`.
// True when the new plugin is in place; else false with a one-line message,
// and X-Plane untouched by every refusal before the copy.
bool installPlugin(const std::string& xplaneRoot, const std::string& pluginFolder, const ServerEndpoint& server,
                   const VersionInfo& published, const std::string& releaseKey, const LogSink& progress,
                   std::string& message, const PluginInstallChoice& choice = {});

}  // namespace varonel
