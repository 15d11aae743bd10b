/*
 * Creates, removes and tests for the journal file in the plugin folder. Only whether the file
 * exists matters.
 */
#include "pass/pass_journal.h"

#include "core/durable_file.h"
#include "core/platform.h"

namespace varonel {

std::string passJournalPath(const std::string& pluginFolder) { return pluginFolder + "/" + PASS_JOURNAL_NAME; }

bool beginPassJournal(const std::string& pluginFolder) {
    // The text is informational; nothing here reads it back.
    return replaceFileWithText(passJournalPath(pluginFolder), PART_SUFFIX, "Update & Suppress started\n");
}

bool endPassJournal(const std::string& pluginFolder) { return removeFile(passJournalPath(pluginFolder)); }

bool passUnfinished(const std::string& pluginFolder) {
    // An empty folder would make the path "/vrn_pass_journal.txt" at the filesystem root, so it
    // counts as no journal.
    return !pluginFolder.empty() && fileStatus(passJournalPath(pluginFolder)).exists;
}

}  // namespace varonel
