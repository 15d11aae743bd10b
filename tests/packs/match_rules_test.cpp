/*
 * Tests the rules that decide which published map a scenery pack's airport uses. normalizeName
 * builds the comparison key, and guessPublisherName takes a likely publisher from a pack name.
 * decideRecord combines a record's candidate maps with the user's picks and dismissals to set its
 * state, chosen map and suppression flag. The record helper fills the key and guess with those
 * same functions, so decideRecord sees them as matching would.
 */
#include "packs/match_rules.h"

#include <gtest/gtest.h>

namespace varonel {

// Only spaces are removed, so a tab stays. Only ASCII A-Z are lowered, while "_" and "-" are kept.
TEST(PackNames, NormalizingDropsSpacesAndLowersOnlyAsciiLetters) {
    EXPECT_EQ(normalizeName("Aero Soft"), "aerosoft");
    EXPECT_EQ(normalizeName(" AEROSOFT "), "aerosoft");
    EXPECT_EQ(normalizeName("Northwind_Earth-2"), "northwind_earth-2");
    EXPECT_EQ(normalizeName("Z\xC3\x9CRICH"), "z\xC3\x9Crich");  // bytes above 127 stay
    EXPECT_EQ(normalizeName("a\tb"), "a\tb");
}

// The name is cut at the first " - " and the spaces before it are trimmed, so "Digital Design  -
// LSZH - v2" gives "Digital Design". When nothing but spaces comes before the cut, the whole name
// is returned.
TEST(PackNames, ThePublisherGuessIsThePartBeforeTheFirstSpacedHyphen) {
    const std::pair<const char*, const char*> cases[] = {
        {"Aerosoft - LOWI Mountain", "Aerosoft"},
        {"KSEA Demo Area", "KSEA Demo Area"},
        {"Digital Design  - LSZH - v2", "Digital Design"},
        {"X-Codr-KDEN", "X-Codr-KDEN"},  // hyphens without spaces do not split
        {" - LOWI", " - LOWI"},          // nothing left: the whole name
        {"   - LOWI", "   - LOWI"},
    };
    for (const auto& [name, guess] : cases) EXPECT_EQ(guessPublisherName(name), guess) << name;
}

namespace {

PackAirport record(std::vector<std::string> candidates, bool listReceived = true) {
    PackAirport r;
    r.packName = "Aerosoft - LOWI Mountain";
    r.packKey = normalizeName(r.packName);
    r.airport = "LOWI";
    r.nameGuess = guessPublisherName(r.packName);
    r.candidateMaps = std::move(candidates);
    r.listReceived = listReceived;
    return r;
}

}  // namespace

// A candidate whose key equals the pack's guess wins by name, with the candidate's own spelling
// kept. Two such candidates, or none, need a pick. A pick stored under this pack's key overrides
// everything, even an empty pick meaning the base map, and even when no list arrived. A dismissal
// sets doNotSuppress but keeps the match.
TEST(DecidingARecord, TheNameTheMapsAndTheUsersChoicesDecideTheState) {
    const std::string key = normalizeName("Aerosoft - LOWI Mountain");
    struct Case {
        const char* situation;
        PackAirport record;
        Picks picks;
        Dismissed dismissed;
        MatchStatus status;
        const char* chosen;
        bool doNotSuppress;
    };
    const Case cases[] = {
        {"one candidate matches the name", record({"Digital Design", "AEROSOFT"}), {}, {},
         MatchStatus::NAME_MATCH, "AEROSOFT", false},
        {"two candidates normalize alike", record({"AEROSOFT", "Aero Soft"}), {}, {}, MatchStatus::NEEDS_PICK, "",
         false},
        {"no candidate matches", record({"Digital Design"}), {}, {}, MatchStatus::NEEDS_PICK, "", false},
        {"nothing is published", record({}), {}, {}, MatchStatus::NO_ADDON_MAP, "", false},
        {"no list was had", record({}, false), {}, {}, MatchStatus::NO_LIST, "", false},
        {"a pick wins over the name", record({"Aerosoft", "Digital Design"}), {{key, "Digital Design"}}, {},
         MatchStatus::USER_PICK, "Digital Design", false},
        {"an empty pick is the base map", record({"Aerosoft"}), {{key, ""}}, {}, MatchStatus::USER_PICK, "", false},
        {"a pick holds without a list", record({}, false), {{key, "Aerosoft"}}, {}, MatchStatus::USER_PICK,
         "Aerosoft", false},
        {"a pick of another pack does not count", record({"Digital Design"}), {{"otherpack", "Aerosoft"}}, {},
         MatchStatus::NEEDS_PICK, "", false},
        {"a dismissed pack keeps its match", record({"Aerosoft"}), {}, {key}, MatchStatus::NAME_MATCH, "Aerosoft",
         true},
    };
    for (const Case& c : cases) {
        PackAirport r = c.record;
        // chosenMap starts as "stale", and the cases expecting "" show that decideRecord
        // overwrites it.
        r.chosenMap = "stale";
        decideRecord(r, c.picks, c.dismissed);
        EXPECT_EQ(r.matchStatus, c.status) << c.situation;
        EXPECT_EQ(r.chosenMap, c.chosen) << c.situation;
        EXPECT_EQ(r.doNotSuppress, c.doNotSuppress) << c.situation;
    }
}

}  // namespace varonel
