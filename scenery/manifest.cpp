#include "scenery/manifest.h"

#include <algorithm>
#include <set>

#include "core/platform.h"
#include "packs/inventory.h"
#include "core/json_text.h"
#include "scenery/safe_copy.h"

namespace {

std::string manifestPath(const std::string& folder) { return folder + "/" + MANIFEST_FILE_NAME; }

bool holdsStringOrNothing(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() || it->is_string();
}

bool holdsNumberOrNothing(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() || it->is_number();
}

// Every value the launcher reads has the type it reads it as, so no later
// access can throw.
bool wellFormed(const nlohmann::json& rows) {
    if (!rows.is_array()) return false;
    return std::all_of(rows.begin(), rows.end(), [](const nlohmann::json& row) {
        return row.is_object() && holdsStringOrNothing(row, "file") && holdsStringOrNothing(row, "sig") &&
               holdsStringOrNothing(row, "owner") && holdsNumberOrNothing(row, "size") &&
               holdsNumberOrNothing(row, "mtime");
    });
}

std::string rowText(const nlohmann::json& row, const char* key, const char* missing) {
    auto it = row.find(key);
    return it == row.end() ? std::string(missing) : it->get<std::string>();
}

int64_t rowNumber(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? 0 : it->get<int64_t>();
}

// Removes the rows of `path`; true when there were any.
bool eraseRowsOf(nlohmann::json& rows, const std::string& path) {
    size_t before = rows.size();
    nlohmann::json kept = nlohmann::json::array();
    for (const nlohmann::json& row : rows)
        if (manifestRowFile(row) != path) kept.push_back(row);
    rows = std::move(kept);
    return rows.size() != before;
}

// Loads the rows; false when the file exists but could not be read, so that
// nothing is saved over rows that were only out of reach for a moment.
bool readRows(const std::string& folder, nlohmann::json& rows) {
    rows = nlohmann::json::array();
    if (folder.empty()) return false;  // no plugin folder, no manifest
    std::string text;
    if (!readWholeFile(manifestPath(folder), text)) return !fileStatus(manifestPath(folder)).exists;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (wellFormed(parsed)) rows = std::move(parsed);
    return true;
}

}  // namespace

nlohmann::json loadManifest(const std::string& folder) {
    nlohmann::json rows;
    readRows(folder, rows);
    return rows;
}

bool saveManifest(const std::string& folder, const nlohmann::json& rows) {
    if (folder.empty()) return false;
    std::string text;
    try {
        text = rows.dump(1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return false;  // text that is not UTF-8; rows built by recordCut never hold any
    }
    // Through a temporary file: a save cut short must not empty the list
    // that "Restore originals" relies on.
    return writeFileSafely(manifestPath(folder), text);
}

std::string manifestRowFile(const nlohmann::json& row) { return fromJsonText(rowText(row, "file", "")); }

int64_t manifestRowSize(const nlohmann::json& row) { return rowNumber(row, "size"); }

CutRecord lookupCut(const std::string& folder, const std::string& path) {
    for (const nlohmann::json& row : loadManifest(folder)) {
        if (manifestRowFile(row) != path) continue;
        CutRecord record;
        record.size = manifestRowSize(row);
        record.mtime = rowNumber(row, "mtime");
        record.valid = record.size > 0;
        return record;
    }
    return {};
}

void recordCut(const std::string& folder, const std::string& path, const std::vector<std::string>& claimed,
               const std::string& signature, const std::string& owner, bool restoreOnQuit) {
    FileStatus file = fileStatus(path);
    nlohmann::json rows;
    if (!readRows(folder, rows)) return;
    eraseRowsOf(rows, path);
    for (const std::string& identifier : claimed) {
        rows.push_back({{"backup", toJsonText(backupPathOf(path))},
                        {"file", toJsonText(path)},
                        {"icao", toJsonText(identifier)},
                        {"mtime", file.exists ? file.mtime : 0},
                        {"owner", owner},
                        {"quitrestore", restoreOnQuit},
                        {"sig", signature},
                        {"size", file.exists ? file.size : 0}});
    }
    saveManifest(folder, rows);
}

bool dropRows(const std::string& folder, const std::string& path, bool saveEvenIfUnchanged) {
    nlohmann::json rows;
    if (!readRows(folder, rows)) return false;
    bool removed = eraseRowsOf(rows, path);
    if (removed || saveEvenIfUnchanged) saveManifest(folder, rows);
    return removed;
}

std::vector<std::string> manifestFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const nlohmann::json& row : loadManifest(folder)) {
        std::string file = manifestRowFile(row);
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    return files;
}

SuppressionStatus readSuppressionStatus(const std::string& folder) {
    SuppressionStatus status;
    std::set<std::string> files;
    for (const nlohmann::json& row : loadManifest(folder)) {
        ++status.airportCount;
        files.insert(manifestRowFile(row));
        if (status.mapRevision.empty()) status.mapRevision = rowText(row, "sig", "");
        if (status.owner.empty()) status.owner = rowText(row, "owner", "plugin");
    }
    status.suppressed = status.airportCount > 0;
    status.fileCount = static_cast<int32_t>(files.size());
    return status;
}
