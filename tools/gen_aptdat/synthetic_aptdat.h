#pragma once
// A large synthetic apt.dat with realistic airports and a matching light
// geometry document, deterministic for a seed. Used by the generator tool,
// the benchmarks and the engine's randomized tests.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/geometry_db.h"

namespace varonel {

struct SyntheticOptions {
    int airports = 30000;
    int geometryAirports = 2000;  // airports that get bars and lead-on lines
    uint64_t seed = 1;
    bool crlf = false;
    int sizeFactor = 1;  // multiplies the light features of every airport
};

struct SyntheticOutput {
    nlohmann::json geometry;  // {"rev": ..., "airports": {...}}
    // Taxi network lines along some centrelines of the geometry airports, as
    // a pass would add them from a published network.
    std::map<std::string, std::vector<Polyline>> networks;
    uint64_t bytes = 0;  // apt.dat text written
};

// Streams the apt.dat text through `write` in pieces of about one airport.
SyntheticOutput generateSynthetic(const SyntheticOptions& options, const std::function<void(std::string_view)>& write);

}  // namespace varonel
