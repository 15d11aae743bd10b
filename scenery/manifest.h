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

namespace varonel {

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
    // The row as read (or as Manifest::record built it), saved back
    // unchanged, so keys the launcher does not read (`icao`, `backup`,
    // `quitrestore`, and whatever the plugin adds) keep their bytes. Rows are
    // never edited in place: a file cut again gets new rows. Null in a row
    // read in the launcher's own layout: the Manifest keeps its saved text.
    nlohmann::json stored;
};

// The manifest of one plugin folder, read once and kept in memory. Queries
// and changes work on this copy; save() is the only write of the file, so
// every caller's crash window is where it calls save().
class Manifest {
public:
    // The rows of folder + "/" + MANIFEST_FILE_NAME. An empty folder means no
    // manifest: nothing is read or written. A missing file, invalid JSON, JSON
    // that is not an array, or a row that is not an object, whose file/sig/
    // owner is not a string, or whose size/mtime is not a whole number a
    // signed 64-bit integer holds, all read as no rows. A row whose file
    // holds a NUL byte is refused: it names no file.
    static Manifest read(const std::string& folder);

    const std::string& folder() const { return folder_; }
    const std::vector<ManifestRow>& rows() const { return rows_; }
    // False when there is no folder, or the file exists but could not be
    // read: then nothing changes it, so rows only out of reach for a moment
    // are never saved over.
    bool readable() const { return readable_; }
    // The files of the rows refused when read, for the log; the next save
    // leaves those rows out.
    const std::vector<std::string>& refusedFiles() const { return refusedFiles_; }

    // The first row naming `path`; valid only when its size is above 0.
    CutRecord cutOf(const std::string& path) const;
    // The distinct non-empty files, in the order of their first row.
    std::vector<std::string> files() const;
    SuppressionStatus status() const;

    // Replaces the rows of `path` with one row per claimed identifier, at the
    // end. False when the manifest is not readable or a row could not be
    // spelled (nothing changed).
    bool record(const std::string& path, const std::vector<std::string>& claimed, const std::string& signature,
                const std::string& owner, bool restoreOnQuit);
    // Removes every row of these files. True when a row was removed.
    bool drop(const std::set<std::string>& paths);
    // Asks `drop` about every row in order (the caller may log as it goes)
    // and removes those it answers true for. True when a row was removed.
    bool dropIf(const std::function<bool(const ManifestRow&)>& drop);

    // Replaces the file with the rows (one-space indent, sorted keys, no
    // trailing newline) through a temporary file, when the file lacks a
    // change made here or when asked to even so. True when there was nothing
    // to save or the file now says what the copy says. After a failure the
    // file is as it was, and the copy is read again so it says so too.
    bool save(bool evenIfUnchanged = false);

private:
    std::string folder_;
    std::vector<ManifestRow> rows_;
    bool readable_ = false;
    // Each row as saved: from the file when it was in the launcher's own
    // layout (those rows have no `stored` document), or once a save has made
    // them; else empty.
    std::vector<std::string> rowTexts_;
    // A change the file does not have yet (also rows refused when read).
    bool unsaved_ = false;
    std::vector<std::string> refusedFiles_;

    bool removeRows(const std::function<bool(const ManifestRow&)>& drop);
};

}  // namespace varonel
