#pragma once
// The user's picks (publishers.json) and the packs kept out of suppression
// (launcher_packs.json), both in the plugin folder where the plugin reads
// them too.
#include <cstdint>
#include <string>
#include <vector>

#include "packs/match_rules.h"
#include "packs/pack_airport.h"

// Pack keys and map names are bytes (a folder name need not be UTF-8); they
// are stored in the manifest's byte-exact form (core/json_text.h), which
// leaves valid UTF-8 as it is.

// A missing or unreadable file means no picks; members that are not strings
// are ignored.
Picks loadPicks(const std::string& pluginFolder);
// A missing or unreadable file means nothing dismissed.
Dismissed loadDismissed(const std::string& pluginFolder);
// Writes {"dismissed": [...]}; true when it was written.
bool saveDismissed(const std::string& pluginFolder, const Dismissed& dismissed);
// Writes every pick as one object; true when it was written.
bool savePicks(const std::string& pluginFolder, const Picks& picks);

// Decides every record again from both files; candidate maps stay.
void reapplyPicks(const std::string& pluginFolder, std::vector<PackAirport>& packs);

// The window's pick for the pack of packs[index] ("" = the base map). Holds
// stateMutex while it writes; logs after releasing it.
void savePick(uint64_t index, const std::string& publisher);

// The window's "Do not suppress" toggle for the pack of packs[index].
void setDoNotSuppress(uint64_t index, bool on);
