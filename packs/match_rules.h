#pragma once
// How a pack's name and the published maps decide which map a pack airport
// gets. Pure functions over the record and the user's choices.
#include <map>
#include <set>
#include <string>

#include "packs/pack_airport.h"

namespace varonel {

// Pack key -> picked publisher ("" = the base map).
using Picks = std::map<std::string, std::string>;
// Pack keys the user keeps out of suppression, byte-wise sorted.
using Dismissed = std::set<std::string>;

// Removes every space and lowercases A-Z; other bytes stay as they are.
std::string normalizeName(const std::string& name);

// The publisher a pack name suggests: the part before the first " - ",
// trailing spaces cut; the whole name when that leaves nothing.
std::string guessPublisherName(const std::string& packName);

// Sets chosenMap, matchStatus and doNotSuppress from the user's choices and
// the record's candidate maps.
void decideRecord(PackAirport& record, const Picks& picks, const Dismissed& dismissed);

}  // namespace varonel
