#pragma once
// Matching every airport of the installed scenery packs to a published map.
#include <map>
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "engine/geometry_db.h"
#include "packs/pack_airport.h"

namespace varonel {

// The database's airports, as far as the matching needs them.
using DatabaseAirports = std::map<std::string, AirportGeometry>;

struct MatchResult {
    std::vector<PackAirport> packs;
    std::string note;  // the first failed publisher-list request, empty when none
};

// One record per pack airport the database knows, the first pack in
// scenery_packs.ini order owning an airport. Asks the server for each
// airport's publishers at most once (not at all with an empty host). Takes
// no lock.
MatchResult matchPacks(const Installation& installation, const DatabaseAirports& airports, const ServerEndpoint& server,
                       const LogSink& log);

}  // namespace varonel
