// The Custom Sceneries list as plain rules: which packs are listed, how they
// are counted, in which order, and how tall the list may be.
#include <gtest/gtest.h>

#include "ui/pack_rows.h"

namespace varonel {

namespace {

// The pack name comes from the airport, e.g. "AAAA pack". Other PackAirport fields keep their
// defaults.
PackAirport pack(const std::string& airport, MatchStatus status, std::vector<std::string> maps = {},
                 bool doNotSuppress = false, const std::string& chosen = "") {
    PackAirport p;
    p.airport = airport;
    p.packName = airport + " pack";
    p.matchStatus = status;
    p.candidateMaps = std::move(maps);
    p.doNotSuppress = doNotSuppress;
    p.chosenMap = chosen;
    return p;
}

// Reduces rows to their airports, so membership and order compare as one vector.
std::vector<std::string> airports(const std::vector<PackRow>& rows) {
    std::vector<std::string> out;
    for (const PackRow& r : rows) out.push_back(r.airport);
    return out;
}

}  // namespace

// The last two cases show that doNotSuppress gives "not suppressed" whatever the status,
// NAME_MATCH or NEEDS_PICK. A user pick or name match alone has no text.
TEST(PackRows, StatusTextSaysWhyARecordHasNoMap) {
    struct Case {
        MatchStatus status;
        bool doNotSuppress;
        const char* text;
    } cases[] = {
        {MatchStatus::NEEDS_PICK, false, "needs a publisher picked"},
        {MatchStatus::NO_ADDON_MAP, false, "no add-on map published - base map"},
        {MatchStatus::NO_LIST, false, "no publisher list from the server"},
        {MatchStatus::USER_PICK, false, ""},
        {MatchStatus::NAME_MATCH, false, ""},
        {MatchStatus::NAME_MATCH, true, "not suppressed"},
        {MatchStatus::NEEDS_PICK, true, "not suppressed"},
    };
    // Streaming the status number names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(packStatusText(pack("X", c.status, {}, c.doNotSuppress)), c.text) << static_cast<int>(c.status);
}

TEST(PackRows, UntouchedPacksAreCountedAndOnlyThoseNeedingAPickStayListedWhenHidden) {
    std::vector<PackAirport> packs = {
        pack("AAAA", MatchStatus::NAME_MATCH, {"Pub"}),
        pack("BBBB", MatchStatus::NEEDS_PICK, {"One", "Two", "Three"}),
        pack("CCCC", MatchStatus::NO_ADDON_MAP),
        pack("DDDD", MatchStatus::NO_LIST),
        pack("EEEE", MatchStatus::NEEDS_PICK, {"One"}, true),
    };
    // No pack is marked touched, and false hides the untouched packs that are not waiting for a
    // pick.
    PackList hidden = buildPackList(packs, {}, false);
    // EEEE also needs a pick but is kept out, so only BBBB remains.
    EXPECT_EQ(airports(hidden.rows), std::vector<std::string>({"BBBB"}));
    const PackCounters& n = hidden.counters;
    EXPECT_EQ(n.needPick, 1);
    EXPECT_EQ(n.ownMap, 1);
    EXPECT_EQ(n.baseMap, 1);
    EXPECT_EQ(n.notSuppressed, 2);  // the one without a list and the one kept out
    EXPECT_EQ(n.pickedNow, 0);
    // Four of the five packs would be hidden: every one except BBBB.
    EXPECT_EQ(n.hideable, 4);

    // With true every pack is listed in input order, and hideable counts the same as when hidden.
    PackList all = buildPackList(packs, {}, true);
    EXPECT_EQ(airports(all.rows), std::vector<std::string>({"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"}));
    EXPECT_EQ(all.counters.hideable, 4);
}

TEST(PackRows, TouchedPacksStayListedAndCountAsWhatTheyAreNow) {
    std::vector<PackAirport> packs = {
        pack("AAAA", MatchStatus::USER_PICK, {"One", "Two"}, false, "Two"),  // picked just now
        pack("BBBB", MatchStatus::NAME_MATCH, {"Pub"}, true),                // resolved, then kept out
        pack("CCCC", MatchStatus::NO_LIST, {}, false),                       // touched, nothing to pick
        pack("DDDD", MatchStatus::NO_ADDON_MAP),                             // touched, base map
        pack("EEEE", MatchStatus::NEEDS_PICK, {"One"}),                      // touched, still open
    };
    // Indexes 0 to 4 mark every pack touched, so all five stay listed even with hiding on, and
    // none is hideable.
    PackList list = buildPackList(packs, {0, 1, 2, 3, 4}, false);
    EXPECT_EQ(list.rows.size(), 5u);
    const PackCounters& n = list.counters;
    EXPECT_EQ(n.pickedNow, 2);  // the pick and the resolved pack kept out
    EXPECT_EQ(n.ownMap, 1);
    EXPECT_EQ(n.notSuppressed, 2);
    EXPECT_EQ(n.baseMap, 1);
    EXPECT_EQ(n.needPick, 1);
    EXPECT_EQ(n.hideable, 0);
    // The user's pick shows as resolved and carries its chosen map.
    EXPECT_TRUE(list.rows[0].resolved);
    EXPECT_EQ(list.rows[0].chosenMap, "Two");
}

// Waiting means NEEDS_PICK, not kept out and with at least one candidate, so K1 and E1 stay
// behind.
TEST(PackRows, PacksWaitingForAPickComeFirstAndEachGroupKeepsItsOrder) {
    std::vector<PackAirport> packs = {
        pack("A1", MatchStatus::NAME_MATCH, {"Pub"}),
        pack("W1", MatchStatus::NEEDS_PICK, {"One", "Two"}),
        pack("N1", MatchStatus::NO_ADDON_MAP),
        pack("K1", MatchStatus::NEEDS_PICK, {"One"}, true),  // kept out: not waiting
        pack("W2", MatchStatus::NEEDS_PICK, {"Three"}),
        pack("E1", MatchStatus::NEEDS_PICK, {}),  // nothing to pick from
        pack("A2", MatchStatus::USER_PICK, {"Pub"}, false, "Pub"),
    };
    PackList list = buildPackList(packs, {}, true);
    // The partition is stable: W1 stays before W2, and the rest keep A1, N1, K1, E1, A2.
    partitionPackRows(list.rows);
    EXPECT_EQ(airports(list.rows), std::vector<std::string>({"W1", "W2", "A1", "N1", "K1", "E1", "A2"}));
}

// A null outcome gives NONE. A pass that acted gives DARKENED with a count of 62 and
// NOTHING_TO_DARKEN with 0. A pack left alone has its reason prefixed with "not suppressed: ".
TEST(PackRows, EachRowSaysWhatTheLastPassDidWithItsPack) {
    EXPECT_EQ(rowOutcome(nullptr).state, OutcomeState::NONE);
    PackOutcome darkened{"/p/apt.dat", "LOWI", true, 62, ""};
    EXPECT_EQ(rowOutcome(&darkened).text, "62 light run(s) darkened");
    EXPECT_EQ(rowOutcome(&darkened).state, OutcomeState::DARKENED);
    PackOutcome nothing{"/p/apt.dat", "LOWI", true, 0, ""};
    EXPECT_EQ(rowOutcome(&nothing).state, OutcomeState::NOTHING_TO_DARKEN);
    PackOutcome leftAlone{"/p/apt.dat", "LOWI", false, 0, "no AEROSOFT map published for it"};
    EXPECT_EQ(rowOutcome(&leftAlone).text, "not suppressed: no AEROSOFT map published for it");
    EXPECT_EQ(rowOutcome(&leftAlone).state, OutcomeState::LEFT_ALONE);
}

// Matching ignores case and looks at both the airport code and the pack name.
TEST(PackRows, TheSearchFindsPacksByAirportOrNameInAnyCase) {
    std::vector<PackRow> rows(3);
    rows[0].airport = "LOWI";
    rows[0].packName = "Aerosoft - LOWI Mountain";
    rows[1].airport = "KSEA";
    rows[1].packName = "KSEA Demo Area";
    rows[2].airport = "EDDM";
    rows[2].packName = "Munich Airport";
    // An empty query keeps every row in its order.
    EXPECT_EQ(airports(matchingRows(rows, "")), std::vector<std::string>({"LOWI", "KSEA", "EDDM"}));
    EXPECT_EQ(airports(matchingRows(rows, "aerosoft")), std::vector<std::string>({"LOWI"}));
    EXPECT_EQ(airports(matchingRows(rows, "ksea")), std::vector<std::string>({"KSEA"}));
    // A query that contains a space still finds the pack by its name.
    EXPECT_EQ(airports(matchingRows(rows, "munich A")), std::vector<std::string>({"EDDM"}));
    EXPECT_TRUE(matchingRows(rows, "Nowhere").empty());
}

}  // namespace varonel
