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

struct TaxiNetworks {
    ServerEndpoint server;
    std::set<std::string> airports;  // identifiers with a published network
    std::set<std::string> pairs;     // identifier + 0x1F + publisher
    std::map<std::string, FtgNetwork> cache;  // identifier + 0x1F + publisher ("" = canonical)
};

// Reads the list of airports with a network. With an empty host, or when the
// list cannot be read (logged), the sets stay empty and no network is used.
TaxiNetworks loadTaxiNetworks(const ServerEndpoint& server, const LogSink& log);

// Gives `geometry` the network lines of `airport` when a network applies to
// this file: the canonical one in the global airports file, the pack's
// publisher's own one in an add-on pack (`publisher` is the pack's chosen
// map). Feeds what was taken into the hash and logs it.
void applyTaxiNetwork(TaxiNetworks& networks, const std::string& airport, bool globalFile,
                      const std::string& publisher, AirportGeometry& geometry, PassHash& hash, const LogSink& log);
