#pragma once
// The user's picks (publishers.json) and the packs kept out of suppression
// (launcher_packs.json), both in the plugin folder where the plugin reads
// them too.
#include <string>
#include <vector>

#include "packs/match_rules.h"
#include "packs/pack_airport.h"

namespace varonel {

// Pack keys and map names are bytes (a folder name need not be UTF-8); they
// are stored in the manifest's byte-exact form (core/json_text.h), which
// leaves valid UTF-8 as it is.

// Where the two files are: pluginFolder + "/resources/publishers.json" and
// "/resources/launcher_packs.json".
std::string picksPath(const std::string& pluginFolder);
std::string dismissedPath(const std::string& pluginFolder);

// A missing or unreadable file means no picks; members that are not strings
// are ignored.
Picks loadPicks(const std::string& pluginFolder);
// A missing or unreadable file means nothing dismissed.
Dismissed loadDismissed(const std::string& pluginFolder);
// Writes {"dismissed": [...]}; true when it was written.
bool saveDismissed(const std::string& pluginFolder, const Dismissed& dismissed);
// Writes every pick as one object; true when it was written.
bool savePicks(const std::string& pluginFolder, const Picks& picks);

// Decides every record again from the choices read from both files;
// candidate maps stay. Reads no file, so it may run under the lock.
void reapplyPicks(const Picks& picks, const Dismissed& dismissed, std::vector<PackAirport>& packs);

// Writes every pick as one JSON object; true when it was written.
bool savePicks(const std::string& pluginFolder, const Picks& picks);

}  // namespace varonel
