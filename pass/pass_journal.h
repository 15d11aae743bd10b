#pragma once
// The journal of an Update & Suppress: a small file in the plugin folder,
// written before the first file is touched and removed once the pass has
// ended, in success or with everything put back. A journal found at any
// other time means a pass was stopped dead (killed, power lost) and its
// files may be half done: the status says so until Restore originals ends
// cleanly.
#include <string>

namespace varonel {

inline constexpr const char* PASS_JOURNAL_NAME = "vrn_pass_journal.txt";

// The Scenery row while a journal is left.
inline constexpr const char* PASS_UNFINISHED_TEXT =
    "the last Update & Suppress did not finish - press Restore originals";

// pluginFolder + "/" + PASS_JOURNAL_NAME.
std::string passJournalPath(const std::string& pluginFolder);

// Written through the durable writer, so a crash leaves it whole or not at
// all. False when it could not be written.
bool beginPassJournal(const std::string& pluginFolder);
// Removes it; true when it is gone.
bool endPassJournal(const std::string& pluginFolder);
// A journal is there (never for an unknown plugin folder).
bool passUnfinished(const std::string& pluginFolder);

}  // namespace varonel
