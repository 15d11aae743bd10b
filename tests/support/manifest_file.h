#pragma once
// The cut manifest as tests set it up and read it back.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "scenery/manifest.h"

namespace varonel {

// Records a finished cut of `path` as the pass does: read, record, save.
inline void recordCut(const std::string& folder, const std::string& path, const std::vector<std::string>& claimed,
                      const std::string& signature, const std::string& owner, bool restoreOnQuit) {
    Manifest manifest = Manifest::read(folder);
    manifest.record(path, claimed, signature, owner, restoreOnQuit);
    manifest.save();
}

// Forgets the rows of `path`, saving only when one was removed.
inline void dropRows(const std::string& folder, const std::string& path) {
    Manifest manifest = Manifest::read(folder);
    if (manifest.drop({path})) manifest.save();
}

// The rows on disk as the plugin reads them, every key included: an empty
// array when the file is missing or is not a JSON array.
inline nlohmann::json manifestOnDisk(const std::string& folder) {
    std::string text;
    if (!readWholeFile(folder + "/" + MANIFEST_FILE_NAME, text)) return nlohmann::json::array();
    nlohmann::json rows = nlohmann::json::parse(text, nullptr, false);
    return rows.is_array() ? rows : nlohmann::json::array();
}

}  // namespace varonel
