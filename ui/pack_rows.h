#pragma once
// The rows and counters of the Custom Sceneries list, and how tall the list
// may be, as plain functions over the matched packs.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "packs/pack_airport.h"

namespace varonel {

// The line a row shows for what the last pass did with it, and its state.
enum class OutcomeState { NONE, DARKENED, NOTHING_TO_DARKEN, LEFT_ALONE };
struct RowOutcome {
    OutcomeState state = OutcomeState::NONE;
    std::string text;
};
RowOutcome rowOutcome(const PackOutcome* outcome);

struct PackRow {
    uint64_t index = 0;  // into the shared pack list
    std::string packName;
    std::string airport;
    std::string chosenMap;  // empty: the base map
    std::string statusText;
    std::vector<std::string> candidateMaps;
    bool doNotSuppress = false;
    bool resolved = false;  // the user picked a map or the pack's name matched one
    std::string aptDat;     // the pack's apt.dat, with the airport the key of its last outcome
    RowOutcome outcome;     // what the last Update & Suppress did with it
};

struct PackCounters {
    int needPick = 0;
    int pickedNow = 0;
    int ownMap = 0;
    int baseMap = 0;
    int notSuppressed = 0;
    int hideable = 0;
};

struct PackList {
    std::vector<PackRow> rows;
    PackCounters counters;
};

// Picked by the user or matched by the pack's name.
bool isResolved(MatchStatus status);

// "not suppressed", the reason a record has no map, or empty for a resolved one.
std::string packStatusText(const PackAirport& pack);

// Walks the packs in order: counts every record and lists those the user
// should see (touched ones, ones that need a pick, and the rest when
// `showAll`).
PackList buildPackList(const std::vector<PackAirport>& packs, const std::set<uint64_t>& touched, bool showAll);

// Rows still waiting for the user's pick first (not resolved, not kept out,
// with maps to choose from); each group keeps the packs' order.
void partitionPackRows(std::vector<PackRow>& rows);

// The rows whose airport or pack name holds `query` (any case); all of them
// for an empty query.
std::vector<PackRow> matchingRows(const std::vector<PackRow>& rows, const std::string& query);

// The list shows its search box from this many rows on.
inline constexpr size_t SEARCH_FROM_ROWS = 16;

}  // namespace varonel
