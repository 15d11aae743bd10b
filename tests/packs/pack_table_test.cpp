/*
 * Tests packTableLines, which renders match records as aligned text rows numbered from 1 under a
 * header. It also tests findPackRecord, which returns the index of the record a query names, or
 * -1.
 */
#include "packs/pack_table.h"

#include <gtest/gtest.h>

#include "packs/match_rules.h"

namespace varonel {

namespace {

PackAirport record(const std::string& pack, const std::string& airport, MatchStatus status,
                   const std::string& chosen = "", std::vector<std::string> maps = {}) {
    PackAirport r;
    r.packName = pack;
    r.packKey = normalizeName(pack);
    r.airport = airport;
    r.matchStatus = status;
    r.chosenMap = chosen;
    r.candidateMaps = std::move(maps);
    return r;
}

}  // namespace

// The map column shows the chosen map, "-" for a record needing a pick, and "base map" otherwise.
// doNotSuppress replaces the state text. Candidate maps are appended when a record has any.
TEST(PackTable, ShowsEachAirportWithTheMapInUseAndItsState) {
    std::vector<PackAirport> packs = {
        record("Aerosoft - LOWI", "LOWI", MatchStatus::NAME_MATCH, "Aerosoft", {"Aerosoft", "Northwind"}),
        record("KSEA Demo Area", "KSEA", MatchStatus::NEEDS_PICK, "", {"Aerosoft", "Northwind"}),
        record("Plain", "EDDM", MatchStatus::NO_ADDON_MAP),
        record("Plain", "EDDF", MatchStatus::USER_PICK),
    };
    packs[3].doNotSuppress = true;
    EXPECT_EQ(packTableLines(packs), (std::vector<std::string>{
                                         "#   airport  pack             map       state",
                                         "1   LOWI     Aerosoft - LOWI  Aerosoft  matched by name  (maps: Aerosoft, Northwind)",
                                         "2   KSEA     KSEA Demo Area   -         needs a publisher picked  (maps: Aerosoft, Northwind)",
                                         "3   EDDM     Plain            base map  no add-on map published - base map",
                                         "4   EDDF     Plain            base map  not suppressed",
                                     }));
}

// Pack names compare as normalized keys, so "ksea demoarea" finds the first KSEA Demo Area record
// at index 1. Airport codes must match exactly.
TEST(PackTable, APackIsFoundByItsNameAsKeysCompareOrByAnAirport) {
    std::vector<PackAirport> packs = {record("Aerosoft - LOWI", "LOWI", MatchStatus::NO_LIST),
                                      record("KSEA Demo Area", "KSEA", MatchStatus::NO_LIST),
                                      record("KSEA Demo Area", "KBFI", MatchStatus::NO_LIST)};
    EXPECT_EQ(findPackRecord(packs, "ksea demoarea"), 1);
    EXPECT_EQ(findPackRecord(packs, "KBFI"), 2);
    EXPECT_EQ(findPackRecord(packs, "kbfi"), -1);  // identifiers compare exactly
    EXPECT_EQ(findPackRecord(packs, "Northwind"), -1);
}

}  // namespace varonel
