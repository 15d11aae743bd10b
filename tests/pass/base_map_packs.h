#pragma once
// Pack records that put every airport of every add-on pack of an
// installation on the base map, as matching does for a pack without a map of
// its own, without asking a server.
#include <string>
#include <vector>

#include "engine/apt_dat.h"
#include "packs/inventory.h"
#include "packs/pack_airport.h"

namespace varonel {

inline std::vector<PackAirport> baseMapPacks(const std::string& root) {
    std::vector<PackAirport> packs;
    for (const std::string& file : listAptDats(root)) {
        const std::string pack = packNameOf(file);
        if (pack.empty()) continue;
        for (const std::string& airport : scanAirportIdents(file)) {
            PackAirport record;
            record.aptDat = file;
            record.packName = pack;
            record.airport = airport;
            record.listReceived = true;
            record.matchStatus = MatchStatus::NO_ADDON_MAP;
            packs.push_back(record);
        }
    }
    return packs;
}

}  // namespace varonel
