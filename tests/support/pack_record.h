#pragma once
// A pack's airport as the matching leaves it, for the tests of the pack list.
#include <string>
#include <utility>
#include <vector>

#include "packs/match_rules.h"
#include "packs/pack_airport.h"

namespace varonel {

// An airport of PACKNAME whose candidate maps are MAPS, decided with no picks
// and no dismissals.
inline PackAirport packRecord(const std::string& packName, const std::string& airport, std::vector<std::string> maps) {
    PackAirport r;
    r.aptDat = "/x/Custom Scenery/" + packName + "/Earth nav data/apt.dat";
    r.packName = packName;
    r.packKey = normalizeName(packName);
    r.airport = airport;
    r.nameGuess = guessPublisherName(packName);
    r.candidateMaps = std::move(maps);
    r.listReceived = true;
    decideRecord(r, {}, {});
    return r;
}

}  // namespace varonel
