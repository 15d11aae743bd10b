#include "pass/pass_check.h"

#include <map>
#include <set>

#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"

namespace varonel {

PassCheck checkAgainstManifest(Manifest& manifest, const LogSink& log) {
    PassCheck check;
    std::set<std::string> seen;
    // The global file has a row for each of its airports: each file is looked
    // at once, not once per row.
    struct OnDisk {
        FileStatus status;
        bool backupExists = false;
    };
    std::map<std::string, OnDisk> looked;
    const bool dropped = manifest.dropIf([&](const ManifestRow& row) {
        if (row.file.empty()) return false;
        auto [entry, first] = looked.try_emplace(row.file);
        if (first) {
            entry->second.status = fileStatus(row.file);
            entry->second.backupExists = !entry->second.status.exists && fileStatus(backupPathOf(row.file)).exists;
        }
        const FileStatus& status = entry->second.status;
        if (status.exists || entry->second.backupExists) {
            // Only the first row of a file is checked; a missing file whose
            // backup is still there is never what we wrote.
            if (seen.insert(row.file).second && (!status.exists || row.size != status.size)) {
                if (log) log("!! not what we wrote: " + row.file);
                ++check.mismatches;
            }
            return false;
        }
        if (log) log("   gone      " + row.file + " - the pack was uninstalled; dropping its record");
        return true;
    });
    if (dropped) manifest.save();
    check.anyFileSeen = !seen.empty();
    return check;
}

}  // namespace varonel
