/*
 * Turns the matched pack records into the Custom Sceneries rows and counters. It also ranks rows
 * still waiting for a pick first, turns a pass's outcome into a row's line, and filters rows by a
 * search text. buildPackList is the entry point: it builds rows through rowOf, which uses
 * isResolved and packStatusText, and counts packs the user has changed with countTouched.
 */
#include "ui/pack_rows.h"

#include <algorithm>

#include "packs/pack_table.h"

namespace varonel {

bool isResolved(MatchStatus status) { return status == MatchStatus::USER_PICK || status == MatchStatus::NAME_MATCH; }

std::string packStatusText(const PackAirport& pack) {
    // A resolved pack that is suppressed needs no status; a kept-out or unresolved one shows
    // packStateText's reason.
    if (isResolved(pack.matchStatus) && !pack.doNotSuppress) return {};
    return packStateText(pack);
}

namespace {

// Copies the record's fields; outcome stays at NONE here.
PackRow rowOf(uint64_t index, const PackAirport& pack) {
    PackRow row;
    row.index = index;
    row.packName = pack.packName;
    row.airport = pack.airport;
    row.chosenMap = pack.chosenMap;
    row.statusText = packStatusText(pack);
    row.candidateMaps = pack.candidateMaps;
    row.doNotSuppress = pack.doNotSuppress;
    row.resolved = isResolved(pack.matchStatus);
    row.aptDat = pack.aptDat;
    return row;
}

// A pack the user has touched since the last matching is always listed and
// counted by what it is now.
void countTouched(const PackAirport& pack, PackCounters& c) {
    const bool resolved = isResolved(pack.matchStatus);
    // Keeping a pack out outranks its status, yet a resolved one still counts as picked now.
    if (pack.doNotSuppress) {
        ++c.notSuppressed;
        if (resolved) ++c.pickedNow;
    } else if (pack.matchStatus == MatchStatus::NEEDS_PICK) {
        ++c.needPick;
    } else if (resolved) {
        ++c.ownMap;
        ++c.pickedNow;
    } else if (pack.matchStatus == MatchStatus::NO_ADDON_MAP) {
        ++c.baseMap;
    } else {
        ++c.notSuppressed;
    }
}

}  // namespace

PackList buildPackList(const std::vector<PackAirport>& packs, const std::set<uint64_t>& touched, bool showAll) {
    PackList list;
    PackCounters& c = list.counters;
    for (uint64_t i = 0; i < packs.size(); ++i) {
        const PackAirport& pack = packs[i];
        if (touched.count(i) != 0) {
            countTouched(pack, c);
            list.rows.push_back(rowOf(i, pack));
            continue;
        }
        // Example: statuses NEEDS_PICK, USER_PICK and NO_ADDON_MAP, with index 1 touched and
        // showAll false, list rows 0 and 1. They count needPick 1, ownMap 1, pickedNow 1, baseMap
        // 1 and hideable 1.
        if (!pack.doNotSuppress && pack.matchStatus == MatchStatus::NEEDS_PICK) {
            ++c.needPick;
            list.rows.push_back(rowOf(i, pack));
            continue;
        }
        // A status none of these branches names adds to no category, only to hideable.
        if (pack.doNotSuppress || pack.matchStatus == MatchStatus::NO_LIST)
            ++c.notSuppressed;
        else if (isResolved(pack.matchStatus))
            ++c.ownMap;
        else if (pack.matchStatus == MatchStatus::NO_ADDON_MAP)
            ++c.baseMap;
        ++c.hideable;
        if (showAll) list.rows.push_back(rowOf(i, pack));
    }
    return list;
}

void partitionPackRows(std::vector<PackRow>& rows) {
    // Stable, so each group keeps the pack order the rows came in.
    std::stable_partition(rows.begin(), rows.end(), [](const PackRow& row) {
        return !row.resolved && !row.doNotSuppress && !row.candidateMaps.empty();
    });
}

RowOutcome rowOutcome(const PackOutcome* outcome) {
    // No outcome recorded for the row: state NONE and empty text.
    if (!outcome) return {};
    if (!outcome->darkened) return {OutcomeState::LEFT_ALONE, "not suppressed: " + outcome->whyNot};
    if (outcome->lightRuns == 0) return {OutcomeState::NOTHING_TO_DARKEN, "suppressed - no lights to darken"};
    return {OutcomeState::DARKENED, std::to_string(outcome->lightRuns) + " light run(s) darkened"};
}

namespace {

std::string lowered(std::string text) {
    // ASCII letters only; every other byte, UTF-8 ones included, stays as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::vector<PackRow> matchingRows(const std::vector<PackRow>& rows, const std::string& query) {
    // An empty query returns a copy of every row.
    if (query.empty()) return rows;
    const std::string wanted = lowered(query);
    std::vector<PackRow> out;
    for (const PackRow& row : rows)
        if (lowered(row.airport).find(wanted) != std::string::npos ||
            lowered(row.packName).find(wanted) != std::string::npos)
            out.push_back(row);
    return out;
}

}  // namespace varonel
