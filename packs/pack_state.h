#pragma once
// The scenery packs as the last matching left them, shared with the window.
// Every field is guarded by the core's stateMutex.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "packs/pack_airport.h"

struct PackState {
    std::vector<PackAirport> packs;
    std::string matchNote;             // first publisher-list error of the last matching
    std::set<uint64_t> touchedPacks;   // indices picked or toggled since the last matching
    bool matchingPacks = false;
    bool showAllPacks = false;
};

extern PackState packState;
