#include "packs/json_file.h"

#include <nlohmann/json.hpp>

#include "core/platform.h"

bool writeJsonDurably(const std::string& path, const nlohmann::json& document) {
    const std::string part = path + ".varonel-part";
    std::string text;
    try {
        text = document.dump(2);
    } catch (const nlohmann::json::exception&) {
        return false;  // invalid UTF-8 in a name: nothing is written
    }
    FileHandle file;
    if (!createForWrite(part, file)) {
        removeFile(part);
        return false;
    }
    bool written = writeAll(file, text.data(), text.size());
    bool closed = closeFile(file);
    // Without the flush a crash right after the rename could leave an empty
    // file in place of the old settings.
    if (!written || !closed || !flushToDisk(part) || !replaceFileDurably(part, path)) {
        removeFile(part);
        return false;
    }
    return true;
}

bool readJsonFile(const std::string& path, nlohmann::json& out) {
    std::string text;
    if (!readWholeFile(path, text)) return false;
    out = nlohmann::json::parse(text, nullptr, false);
    return !out.is_discarded();
}
