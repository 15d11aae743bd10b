#pragma once
// The published taxi networks one pass takes in: which airports have one,
// which network applies to which file, and a cache so that no network is
// asked for twice in a pass.
#include <map>
#include <set>
#include <string>

#include "core/shared_types.h"
#include "engine/geometry_db.h"
#include "net/server_api.h"
#include "pass/pass_hash.h"

namespace varonel {

// The time the network requests of one pass share: a server that answers
// each of them slowly (but just fast enough for the low-speed rule) would
// otherwise hold the pass, and the folder lock, for hours.
inline constexpr int PASS_NETWORK_LIMIT_MS = 3 * 60 * 1000;

struct TaxiNetworks {
    ServerEndpoint server;
    std::set<std::string> airports;  // identifiers with a published network
    std::set<std::string> pairs;     // identifier + 0x1F + publisher
    std::map<std::string, FtgNetwork> cache;  // identifier + 0x1F + publisher ("" = canonical)
    RequestBounds bounds;  // the shared limit, and the pilot's Cancel
    int limitMs = PASS_NETWORK_LIMIT_MS;
    bool outOfTime = false;  // the limit was used up (and said so): no more requests
};

// Reads the list of airports with a network. With an empty host, or when the
// list cannot be read (logged), the sets stay empty and no network is used.
// From now on the pass's requests share `limitMs`; `cancel` (may be null)
// stops them at once.
TaxiNetworks loadTaxiNetworks(const ServerEndpoint& server, const LogSink& log,
                              const std::atomic<bool>* cancel = nullptr, int limitMs = PASS_NETWORK_LIMIT_MS);

// Gives `geometry` the network lines of `airport` when a network applies to
// this file: the canonical one in the global airports file, the pack's
// publisher's own one in an add-on pack (`publisher` is the pack's chosen
// map). Feeds what was taken into the hash and logs it. Once the shared
// limit is used up, or Cancel was pressed, no network is asked for.
void applyTaxiNetwork(TaxiNetworks& networks, const std::string& airport, bool globalFile,
                      const std::string& publisher, AirportGeometry& geometry, PassHash& hash, const LogSink& log);

}  // namespace varonel
