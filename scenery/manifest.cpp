#include "scenery/manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "core/platform.h"
#include "core/json_text.h"
#include "scenery/backups.h"
#include "scenery/safe_copy.h"

namespace {

std::string manifestPath(const std::string& folder) { return folder + "/" + MANIFEST_FILE_NAME; }

bool holdsStringOrNothing(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() || it->is_string();
}

// A whole number a 64-bit integer holds. 2^63 is the first double past the
// range, so the float test is exact; anything else would make the conversion
// to int64_t undefined.
bool isInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    double d = value.get<double>();
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

bool holdsIntegerOrNothing(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() || isInt64(*it);
}

// Every value the launcher reads has the type it reads it as, so no later
// access can throw.
bool wellFormed(const nlohmann::json& rows) {
    if (!rows.is_array()) return false;
    return std::all_of(rows.begin(), rows.end(), [](const nlohmann::json& row) {
        return row.is_object() && holdsStringOrNothing(row, "file") && holdsStringOrNothing(row, "sig") &&
               holdsStringOrNothing(row, "owner") && holdsIntegerOrNothing(row, "size") &&
               holdsIntegerOrNothing(row, "mtime");
    });
}

std::string rowText(const nlohmann::json& row, const char* key, const char* missing) {
    auto it = row.find(key);
    return it == row.end() ? std::string(missing) : it->get<std::string>();
}

int64_t rowNumber(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return 0;
    return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
}

// A row of a well-formed manifest.
ManifestRow typedRow(const nlohmann::json& row) {
    ManifestRow typed;
    typed.file = fromJsonText(rowText(row, "file", ""));
    typed.signature = rowText(row, "sig", "");
    typed.owner = rowText(row, "owner", "plugin");
    typed.size = rowNumber(row, "size");
    typed.mtime = rowNumber(row, "mtime");
    typed.stored = row;
    return typed;
}

// Loads the document; false when the file exists but could not be read, so
// that nothing is saved over rows that were only out of reach for a moment.
bool readDocument(const std::string& folder, nlohmann::json& rows) {
    rows = nlohmann::json::array();
    if (folder.empty()) return false;  // no plugin folder, no manifest
    std::string text;
    if (!readWholeFile(manifestPath(folder), text)) return !fileStatus(manifestPath(folder)).exists;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (wellFormed(parsed)) rows = std::move(parsed);
    return true;
}

bool readRows(const std::string& folder, std::vector<ManifestRow>& rows) {
    nlohmann::json document;
    bool readable = readDocument(folder, document);
    rows.clear();
    for (const nlohmann::json& row : document) rows.push_back(typedRow(row));
    return readable;
}

}  // namespace

nlohmann::json loadManifest(const std::string& folder) {
    nlohmann::json rows;
    readDocument(folder, rows);
    return rows;
}

std::vector<ManifestRow> readManifestRows(const std::string& folder) {
    std::vector<ManifestRow> rows;
    readRows(folder, rows);
    return rows;
}

bool saveManifest(const std::string& folder, const std::vector<ManifestRow>& rows) {
    if (folder.empty()) return false;
    nlohmann::json document = nlohmann::json::array();
    for (const ManifestRow& row : rows) document.push_back(row.stored);
    std::string text;
    try {
        text = document.dump(1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return false;  // text that is not UTF-8; rows built by recordCut never hold any
    }
    // Through a temporary file: a save cut short must not empty the list
    // that "Restore originals" relies on.
    return writeFileSafely(manifestPath(folder), text);
}

CutRecord lookupCut(const std::string& folder, const std::string& path) {
    for (const ManifestRow& row : readManifestRows(folder)) {
        if (row.file != path) continue;
        return {row.size, row.mtime, row.size > 0};
    }
    return {};
}

void recordCut(const std::string& folder, const std::string& path, const std::vector<std::string>& claimed,
               const std::string& signature, const std::string& owner, bool restoreOnQuit) {
    FileStatus file = fileStatus(path);
    std::vector<ManifestRow> rows;
    if (!readRows(folder, rows)) return;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const ManifestRow& row) { return row.file == path; }),
               rows.end());
    for (const std::string& identifier : claimed) {
        ManifestRow row;
        row.file = path;
        row.signature = signature;
        row.owner = owner;
        row.size = file.exists ? file.size : 0;
        row.mtime = file.exists ? file.mtime : 0;
        row.stored = {{"backup", toJsonText(backupPathOf(path))},
                      {"file", toJsonText(path)},
                      {"icao", toJsonText(identifier)},
                      {"mtime", row.mtime},
                      {"owner", owner},
                      {"quitrestore", restoreOnQuit},
                      {"sig", signature},
                      {"size", row.size}};
        rows.push_back(std::move(row));
    }
    saveManifest(folder, rows);
}

namespace {

bool dropRowsWhere(const std::string& folder, const std::function<bool(const ManifestRow&)>& drop, bool saveAlways) {
    std::vector<ManifestRow> rows;
    if (!readRows(folder, rows)) return false;
    // Every row is asked, in order: the caller may log as it goes.
    std::vector<ManifestRow> kept;
    for (ManifestRow& row : rows)
        if (!drop(row)) kept.push_back(std::move(row));
    bool removed = kept.size() != rows.size();
    if (removed || saveAlways) saveManifest(folder, kept);
    return removed;
}

}  // namespace

bool dropRowsIf(const std::string& folder, const std::function<bool(const ManifestRow&)>& drop) {
    return dropRowsWhere(folder, drop, false);
}

bool dropRows(const std::string& folder, const std::string& path, bool saveEvenIfUnchanged) {
    return dropRowsWhere(folder, [&](const ManifestRow& row) { return row.file == path; }, saveEvenIfUnchanged);
}

std::vector<std::string> manifestFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const ManifestRow& row : readManifestRows(folder)) {
        if (!row.file.empty() && std::find(files.begin(), files.end(), row.file) == files.end())
            files.push_back(row.file);
    }
    return files;
}

SuppressionStatus readSuppressionStatus(const std::string& folder) {
    SuppressionStatus status;
    std::set<std::string> files;
    for (const ManifestRow& row : readManifestRows(folder)) {
        ++status.airportCount;
        files.insert(row.file);
        if (status.mapRevision.empty()) status.mapRevision = row.signature;
        if (status.owner.empty()) status.owner = row.owner;
    }
    status.suppressed = status.airportCount > 0;
    status.fileCount = static_cast<int32_t>(files.size());
    return status;
}
