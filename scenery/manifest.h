#pragma once
// The cut manifest ftg_manifest.json in the plugin folder: one row per file
// and airport we cut. It is the second witness of a cut beside the mark and
// drives "Restore originals". An unreadable manifest is an empty one.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenery/cut_mark.h"

inline constexpr const char* MANIFEST_FILE_NAME = "ftg_manifest.json";

// The manifest summary shown by the status refresh.
struct SuppressionStatus {
    bool suppressed = false;
    int32_t airportCount = 0;
    int32_t fileCount = 0;
    std::string mapRevision;
    std::string owner;
};

// One row: one file and one airport it gave up. Missing keys read as the
// empty file, size 0, mtime 0, owner "plugin" and the empty signature.
struct ManifestRow {
    std::string file;  // the apt.dat path bytes as the pass used them
    std::string signature;
    std::string owner = "plugin";
    int64_t size = 0;
    int64_t mtime = 0;
    // The row as read (or as recordCut built it), saved back unchanged, so
    // keys the launcher does not read (`icao`, `backup`, `quitrestore`, and
    // whatever the plugin adds) keep their bytes. Rows are never edited in
    // place: a file cut again gets new rows. Null in a ManifestCopy read in
    // the launcher's own layout: the copy keeps the row's saved text instead.
    nlohmann::json stored;
};

// An empty folder means no manifest: nothing is read or written.
// The rows as stored, one JSON array. A missing file, invalid JSON, JSON that
// is not an array, or a row that is not an object, whose file/sig/owner is
// not a string, or whose size/mtime is not a whole number a signed 64-bit
// integer holds, all read as an empty array. A row whose file holds a NUL
// byte is dropped: it names no file.
nlohmann::json loadManifest(const std::string& folder);
// The same rows, typed.
std::vector<ManifestRow> readManifestRows(const std::string& folder);
// Replaces the file with the rows (one-space indent, sorted keys, no trailing
// newline) through a temporary file. False when it could not be written; the
// previous file is then left as it was.
bool saveManifest(const std::string& folder, const std::vector<ManifestRow>& rows);

// The manifest read once and kept in memory while one restore works through
// its files. Every change is saved at once, exactly as by the calls on a
// folder below, except those of dropRowsUnsaved, which wait for
// saveManifestCopy.
struct ManifestCopy {
    std::string folder;
    std::vector<ManifestRow> rows;
    bool readable = false;  // false when there is no folder, or the file exists but could not be read
    // Each row as saved: from the file when it was in the launcher's own
    // layout (those rows have no `stored` document), or once a save has made
    // them; else empty.
    std::vector<std::string> rowTexts;
    // A change the file does not have yet: dropRowsUnsaved, recordCutUnsaved,
    // or rows refused when it was read.
    bool unsaved = false;
    // The files of rows dropped when read because they hold a NUL byte (the
    // system would take another file for such a path); for the log.
    std::vector<std::string> refusedFiles;
};
ManifestCopy readManifestCopy(const std::string& folder);

// The first row naming `path`; valid only when its size is above 0.
CutRecord lookupCut(const std::string& folder, const std::string& path);
CutRecord lookupCut(const ManifestCopy& manifest, const std::string& path);
// Replaces the rows of `path` with one row per claimed identifier, at the end.
// A manifest that exists but cannot be read is left alone.
void recordCut(const std::string& folder, const std::string& path, const std::vector<std::string>& claimed,
               const std::string& signature, const std::string& owner, bool restoreOnQuit);
// The same on a copy kept for a whole pass, saved at once. True when saved;
// after a failed save the copy is read again, so it still says what the
// file says.
bool recordCut(ManifestCopy& manifest, const std::string& path, const std::vector<std::string>& claimed,
               const std::string& signature, const std::string& owner, bool restoreOnQuit);
// The same without saving, for a pass that saves once after a batch of
// files (saveManifestCopy): each save writes every row of every file. False
// when the copy could not be read or a row not spelled (nothing changed).
bool recordCutUnsaved(ManifestCopy& manifest, const std::string& path, const std::vector<std::string>& claimed,
                      const std::string& signature, const std::string& owner, bool restoreOnQuit);
// Removes every row of `path`; saves when a row was removed, or always when
// asked to. True when a row was removed.
bool dropRows(const std::string& folder, const std::string& path, bool saveEvenIfUnchanged = false);
// The same on the copy, which keeps the rows that were saved. A copy that
// could not be read is left alone, as the file is.
bool dropRows(ManifestCopy& manifest, const std::string& path, bool saveEvenIfUnchanged = false);
// The same without saving, for a caller that saves once after many files
// (saveManifestCopy): a save per file cost two flushes to disk each.
bool dropRowsUnsaved(ManifestCopy& manifest, const std::string& path, bool saveEvenIfUnchanged = false);
// The same for the rows of several files in one go.
bool dropRowsUnsaved(ManifestCopy& manifest, const std::set<std::string>& paths, bool saveEvenIfUnchanged = false);
// Saves what dropRowsUnsaved changed. True when there was nothing to save or
// the file now says what the copy says; after a failure the file is as it was.
bool saveManifestCopy(ManifestCopy& manifest);
// Asks `drop` about every row in order and removes those it answers true for;
// saves only when a row was removed. A manifest that exists but cannot be read
// is left alone (and nothing is asked). True when a row was removed.
bool dropRowsIf(const std::string& folder, const std::function<bool(const ManifestRow&)>& drop);
bool dropRowsIf(ManifestCopy& manifest, const std::function<bool(const ManifestRow&)>& drop);
// The distinct non-empty files, in the order of their first row.
std::vector<std::string> manifestFiles(const std::string& folder);
std::vector<std::string> manifestFiles(const ManifestCopy& manifest);
SuppressionStatus readSuppressionStatus(const std::string& folder);
SuppressionStatus suppressionStatusOf(const ManifestCopy& manifest);
