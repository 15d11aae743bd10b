#include "scenery/manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "core/json_text.h"
#include "core/path_text.h"
#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/manifest_layout.h"
#include "scenery/safe_copy.h"

namespace varonel {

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

// A row of a well-formed manifest, taken over whole (rows are large maps:
// copying them was most of the cost of reading a manifest of thousands).
ManifestRow typedRow(nlohmann::json&& row) {
    ManifestRow typed;
    typed.file = fromJsonText(rowText(row, "file", ""));
    typed.signature = rowText(row, "sig", "");
    typed.owner = rowText(row, "owner", "plugin");
    typed.size = rowNumber(row, "size");
    typed.mtime = rowNumber(row, "mtime");
    typed.stored = std::move(row);
    return typed;
}

// The file's text; false when the file exists but could not be read, so
// that nothing is saved over rows that were only out of reach for a moment.
bool readText(const std::string& folder, std::string& text) {
    text.clear();
    if (folder.empty()) return false;  // no plugin folder, no manifest
    if (!readWholeFile(manifestPath(folder), text)) return !fileStatus(manifestPath(folder)).exists;
    return true;
}

// A row whose file holds a NUL byte names no file: the system would take
// another one for it (see holdsNulByte). It is dropped, and its file noted
// in `refused` when given.
nlohmann::json parseDocument(const std::string& text, std::vector<std::string>* refused) {
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!wellFormed(parsed)) return nlohmann::json::array();
    nlohmann::json rows = nlohmann::json::array();
    for (nlohmann::json& row : parsed) {
        const std::string file = rowText(row, "file", "");
        if (!holdsNulByte(file)) {
            rows.push_back(std::move(row));
        } else if (refused) {
            refused->push_back(fromJsonText(file));
        }
    }
    return rows;
}

// The rows and, for a manifest in the launcher's own layout (read without
// a document), each row's saved text. False when the file exists but could
// not be read.
bool readRows(const std::string& folder, std::vector<ManifestRow>& rows, std::vector<std::string>& rowTexts,
              std::vector<std::string>& refused) {
    std::string text;
    const bool readable = readText(folder, text);
    if (readLaidOutManifest(text, rows, rowTexts)) return readable;
    nlohmann::json document = text.empty() ? nlohmann::json::array() : parseDocument(text, &refused);
    rows.clear();
    rows.reserve(document.size());
    for (nlohmann::json& row : document) rows.push_back(typedRow(std::move(row)));
    return readable;
}

// One row as it stands in the saved array, which is dumped with a one-space
// indent: the row's own dump with every line one space further in. JSON
// strings hold no raw line breaks, so these are exactly the bytes dumping
// the whole array would give, without copying every row into one document.
bool rowText(const ManifestRow& row, std::string& text) {
    if (row.stored.is_null()) return false;  // read without a document; its text is the copy's
    std::string own;
    try {
        own = row.stored.dump(1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return false;  // text that is not UTF-8; rows built by record never hold any
    }
    text.clear();
    text.reserve(own.size() + own.size() / 16);
    text += ' ';
    for (char c : own) {
        text += c;
        if (c == '\n') text += ' ';
    }
    return true;
}

// The rows' texts joined as the array's dump joins them.
bool saveRowTexts(const std::string& folder, const std::vector<std::string>& texts) {
    std::string text;
    if (texts.empty()) {
        text = "[]";
    } else {
        size_t size = 4;
        for (const std::string& row : texts) size += row.size() + 2;
        text.reserve(size);
        text += "[\n";
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) text += ",\n";
            text += texts[i];
        }
        text += "\n]";
    }
    // Through a temporary file: a save cut short must not empty the list
    // that "Restore originals" relies on.
    return writeFileSafely(manifestPath(folder), text);
}

}  // namespace

Manifest Manifest::read(const std::string& folder) {
    Manifest manifest;
    manifest.folder_ = folder;
    manifest.readable_ = readRows(folder, manifest.rows_, manifest.rowTexts_, manifest.refusedFiles_);
    // The file still has them; the next save goes without them.
    manifest.unsaved_ = !manifest.refusedFiles_.empty();
    return manifest;
}

CutRecord Manifest::cutOf(const std::string& path) const {
    for (const ManifestRow& row : rows_) {
        if (row.file != path) continue;
        return {row.size, row.mtime, row.size > 0};
    }
    return {};
}

std::vector<std::string> Manifest::files() const {
    std::vector<std::string> files;
    for (const ManifestRow& row : rows_) {
        if (!row.file.empty() && std::find(files.begin(), files.end(), row.file) == files.end())
            files.push_back(row.file);
    }
    return files;
}

SuppressionStatus Manifest::status() const {
    SuppressionStatus status;
    std::set<std::string> files;
    for (const ManifestRow& row : rows_) {
        ++status.airportCount;
        files.insert(row.file);
        if (status.mapRevision.empty()) status.mapRevision = row.signature;
        if (status.owner.empty()) status.owner = row.owner;
    }
    status.suppressed = status.airportCount > 0;
    status.fileCount = static_cast<int32_t>(files.size());
    return status;
}

namespace {

// An airport identifier the JSON dump writes as it is, between quotes.
bool isPlainIdentifier(const std::string& identifier) {
    if (identifier.empty()) return false;
    for (char c : identifier)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}

// One dumped row of a file, split around its airport's value.
struct RowPattern {
    std::string before;  // up to and with the value's opening quote
    std::string after;   // from the value's closing quote
    bool learned = false;

    void learn(const std::string& text, const std::string& identifier) {
        if (learned || !isPlainIdentifier(identifier)) return;
        const std::string value = "\n  \"icao\": \"" + identifier + "\"";
        const size_t at = text.find(value);
        if (at == std::string::npos) return;
        before = text.substr(0, at + value.size() - identifier.size() - 1);
        after = text.substr(at + value.size() - 1);
        learned = true;
    }
    bool fill(const std::string& identifier, std::string& text) const {
        if (!learned || !isPlainIdentifier(identifier)) return false;
        text.reserve(before.size() + identifier.size() + after.size());
        text = before;
        text += identifier;
        text += after;
        return true;
    }
};

}  // namespace

bool Manifest::record(const std::string& path, const std::vector<std::string>& claimed, const std::string& signature,
                      const std::string& owner, bool restoreOnQuit) {
    if (!readable_) return false;
    // The copy keeps every row's text once it has them (rows read in the
    // launcher's layout have no document to dump them from).
    const bool withTexts = rowTexts_.size() == rows_.size();
    FileStatus file = fileStatus(path);
    std::vector<ManifestRow> added;
    std::vector<std::string> addedTexts;
    // A file's rows differ in their airport only. Where only texts are kept,
    // the first plain one is dumped and the others are its text with their
    // own airport in place.
    RowPattern pattern;
    for (const std::string& identifier : claimed) {
        ManifestRow row;
        row.file = path;
        row.signature = signature;
        row.owner = owner;
        row.size = file.exists ? file.size : 0;
        row.mtime = file.exists ? file.mtime : 0;
        std::string text;
        if (!withTexts || !pattern.fill(identifier, text)) {
            row.stored = {{"backup", toJsonText(backupPathOf(path))},
                          {"file", toJsonText(path)},
                          {"icao", toJsonText(identifier)},
                          {"mtime", row.mtime},
                          {"owner", owner},
                          {"quitrestore", restoreOnQuit},
                          {"sig", signature},
                          {"size", row.size}};
            if (!rowText(row, text)) return false;
            if (withTexts) {
                pattern.learn(text, identifier);
                row.stored = nlohmann::json();  // its text is the copy's
            }
        }
        added.push_back(std::move(row));
        addedTexts.push_back(std::move(text));
    }
    std::vector<ManifestRow> rows;
    std::vector<std::string> texts;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].file == path) continue;
        rows.push_back(std::move(rows_[i]));
        if (withTexts) texts.push_back(std::move(rowTexts_[i]));
    }
    for (size_t i = 0; i < added.size(); ++i) {
        rows.push_back(std::move(added[i]));
        if (withTexts) texts.push_back(std::move(addedTexts[i]));
    }
    rows_ = std::move(rows);
    rowTexts_ = std::move(texts);
    unsaved_ = true;
    return true;
}

bool Manifest::removeRows(const std::function<bool(const ManifestRow&)>& drop) {
    if (!readable_) return false;
    // Every row is asked, in order. The texts of the rows kept stay with them.
    const bool withTexts = rowTexts_.size() == rows_.size();
    std::vector<ManifestRow> kept;
    std::vector<std::string> keptTexts;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (drop(rows_[i])) continue;
        kept.push_back(std::move(rows_[i]));
        if (withTexts) keptTexts.push_back(std::move(rowTexts_[i]));
    }
    const bool removed = kept.size() != rows_.size();
    rows_ = std::move(kept);
    rowTexts_ = std::move(keptTexts);
    if (removed) unsaved_ = true;
    return removed;
}

bool Manifest::drop(const std::set<std::string>& paths) {
    return removeRows([&](const ManifestRow& row) { return paths.count(row.file) != 0; });
}

bool Manifest::dropIf(const std::function<bool(const ManifestRow&)>& drop) { return removeRows(drop); }

bool Manifest::save(bool evenIfUnchanged) {
    // A manifest that could not be read is left alone, as its file is.
    if (!readable_ || !(unsaved_ || evenIfUnchanged)) return !unsaved_;
    // Each row is dumped once for all the saves of one copy.
    bool spelled = true;
    if (rowTexts_.size() != rows_.size()) {
        rowTexts_.assign(rows_.size(), std::string());
        for (size_t i = 0; i < rows_.size() && spelled; ++i) spelled = rowText(rows_[i], rowTexts_[i]);
        if (!spelled) rowTexts_.clear();
    }
    if (spelled && saveRowTexts(folder_, rowTexts_)) {
        unsaved_ = false;
        return true;
    }
    // The copy must say what the file says: a failed save left the file as it was.
    *this = read(folder_);
    return false;
}

}  // namespace varonel
