#pragma once
// The scenery packs as the last matching left them, shared with the window.
// Every field is guarded by the core's stateMutex.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "packs/pack_airport.h"

namespace varonel {

struct PackState {
    std::vector<PackAirport> packs;
    std::string matchNote;            // first publisher-list error of the last matching
    std::set<uint64_t> touchedPacks;  // indices picked or toggled since the last matching
    bool matchingPacks = false;
    bool showAllPacks = false;
    // What the last Update & Suppress did, by apt.dat + 0x1F + airport; empty
    // after a pass that failed (everything was put back) and after Browse.
    std::map<std::string, PackOutcome> lastOutcomes;
};

std::string packOutcomeKey(const std::string& aptDat, const std::string& airport);

extern PackState packState;

}  // namespace varonel
