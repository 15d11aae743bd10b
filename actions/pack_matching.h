#pragma once
// Matching the installed scenery packs to the published maps, as the
// start-up check, Browse and Update & Suppress run it.
#include <vector>

#include "core/shared_types.h"
#include "packs/matching.h"

namespace varonel {

inline constexpr const char* MATCHING_LABEL = "matching your scenery packs";

// Shown when the maps never loaded, so nothing could be matched.
inline constexpr const char* NO_MAPS_TEXT =
    "no published maps - scenery packs not matched. Press Update & Suppress to try again.";

// Matches with the current server, logs, and stores the result in packState
// (which the window shows). Returns the records.
std::vector<PackAirport> matchPacksTask(const Installation& installation, const DatabaseAirports& airports);

// The matching step of the start-up check and of a new X-Plane folder: does
// nothing without a folder, refuses without the maps.
TaskResult matchingEntry(const Installation& installation);

// Browse's follow-up, labelled "matching your scenery packs".
void startMatching();

}  // namespace varonel
