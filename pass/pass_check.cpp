#include "pass/pass_check.h"

#include <set>

#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"

PassCheck checkAgainstManifest(ManifestCopy& manifest, const LogSink& log) {
    PassCheck check;
    std::set<std::string> seen;
    dropRowsIf(manifest, [&](const ManifestRow& row) {
        if (row.file.empty()) return false;
        FileStatus status = fileStatus(row.file);
        if (status.exists || fileStatus(backupPathOf(row.file)).exists) {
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
    check.anyFileSeen = !seen.empty();
    return check;
}
