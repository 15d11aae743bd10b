#pragma once
// The matched packs as the command-line tool shows them, and finding a pack
// from what a user types.
#include <string>
#include <vector>

#include "packs/pack_airport.h"

namespace varonel {

// A header line and one aligned line per record: number, airport, pack,
// map in use and state.
std::vector<std::string> packTableLines(const std::vector<PackAirport>& packs);

// The state of one record in a few words.
std::string packStateText(const PackAirport& record);

// The first record whose pack name (compared as pack keys are) or airport
// identifier is `text`; -1 when none.
long findPackRecord(const std::vector<PackAirport>& packs, const std::string& text);

}  // namespace varonel
