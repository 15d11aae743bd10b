#pragma once
// Installing the companion plugin: download the published package from the
// server in use, check its size, its zip signature and the maker's signature,
// unpack it into a stage folder, keep a copy of the old plugin binary, copy
// the package's Varonel/ over the plugin folder and write version.txt.
#include <string>

#include "core/shared_types.h"
#include "net/http.h"
#include "net/server_api.h"

// The fixed parts of an install, for the callers and the tests.
inline constexpr const char* PLUGIN_PACKAGE_FOLDER = "Varonel";
inline constexpr int64_t SMALLEST_PLUGIN_PACKAGE = 1024;

// Installs `published` (its version, url and signature) into pluginFolder of
// the X-Plane folder xplaneRoot, downloading from `server` and checking the
// package against `releaseKey` (base64). Progress lines go to `progress`,
// the download's bytes to `download` (may be empty).
// True when the new plugin is in place; else false with a one-line message,
// and X-Plane untouched by every refusal before the copy.
bool installPlugin(const std::string& xplaneRoot, const std::string& pluginFolder, const ServerEndpoint& server,
                   const VersionInfo& published, const std::string& releaseKey, const LogSink& progress,
                   std::string& message, const DownloadProgress& download = {});
