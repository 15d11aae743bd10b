#pragma once
// Settings files the launcher shares with the plugin, written so that a crash
// leaves either the old or the new file, never half of one.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace varonel {

// Writes the document with a two-space indent (keys sorted, no trailing
// newline) to path + ".varonel-part", flushes it to the disk and renames it
// over `path`. True when `path` now holds the document; on false the old
// file is as it was and no temporary file is left.
bool writeJsonDurably(const std::string& path, const nlohmann::json& document);

// Reads and parses a JSON file; false when it is missing or not JSON.
bool readJsonFile(const std::string& path, nlohmann::json& out);

}  // namespace varonel
