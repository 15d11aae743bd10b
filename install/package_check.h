#pragma once
// The last look at an unpacked plugin package before it is copied over the
// plugin folder: the package may bring plugin files, never anything that
// takes the place of the launcher's own files there, and nothing that is not
// a plain file or folder, nor write over something in the plugin folder that
// is not one (a pipe would hang the copy that reads it).
#include <string>

namespace varonel {

// Why the package unpacked at `source` (its Varonel/ folder) may not be
// copied over `pluginFolder`; empty when it may.
std::string packageRefusal(const std::string& source, const std::string& pluginFolder);

}  // namespace varonel
