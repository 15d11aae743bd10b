/*
 * Formats matched records as a fixed-width text table, and finds a record from typed text. Each
 * column's width comes from its longest cell or its header. The map column shows "-" for a record
 * that is not settled.
 */
#include "packs/pack_table.h"

#include <algorithm>

#include "packs/match_rules.h"

namespace varonel {

namespace {

std::string padded(const std::string& text, size_t width) {
    // Text already as wide as the column is kept whole rather than cut.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string mapText(const PackAirport& record) {
    // NEEDS_PICK and NO_LIST show "-"; for a settled record, an empty chosenMap means the base
    // map.
    if (!isSettled(record.matchStatus)) return "-";
    return record.chosenMap.empty() ? "base map" : record.chosenMap;
}

}  // namespace

std::string packStateText(const PackAirport& record) {
    // Dismissal outranks every match status.
    if (record.doNotSuppress) return "not suppressed";
    switch (record.matchStatus) {
        case MatchStatus::USER_PICK: return "picked";
        case MatchStatus::NAME_MATCH: return "matched by name";
        case MatchStatus::NEEDS_PICK: return "needs a publisher picked";
        case MatchStatus::NO_ADDON_MAP: return "no add-on map published - base map";
        case MatchStatus::NO_LIST: return "no publisher list from the server";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::vector<std::string> packTableLines(const std::vector<PackAirport>& packs) {
    // The starting widths are the header texts' lengths ("airport" 7, "pack" 4, "map" 3), so the
    // header always fits its columns.
    size_t airportWidth = 7, packWidth = 4, mapWidth = 3;
    for (const PackAirport& record : packs) {
        airportWidth = std::max(airportWidth, record.airport.size());
        packWidth = std::max(packWidth, record.packName.size());
        mapWidth = std::max(mapWidth, mapText(record).size());
    }
    std::vector<std::string> lines;
    // Each column is two wider than its widest cell, leaving at least two spaces between columns;
    // e.g. with four-letter idents the airport column is 9 wide.
    lines.push_back(padded("#", 4) + padded("airport", airportWidth + 2) + padded("pack", packWidth + 2) +
                    padded("map", mapWidth + 2) + "state");
    for (size_t i = 0; i < packs.size(); ++i) {
        const PackAirport& record = packs[i];
        std::string line = padded(std::to_string(i + 1), 4) + padded(record.airport, airportWidth + 2) +
                           padded(record.packName, packWidth + 2) + padded(mapText(record), mapWidth + 2) +
                           packStateText(record);
        if (!record.candidateMaps.empty()) {
            line += "  (maps:";
            for (const std::string& name : record.candidateMaps) line += " " + name + ",";
            // Replaces the trailing comma, so candidates A and B read "(maps: A, B)".
            line.back() = ')';
        }
        lines.push_back(line);
    }
    return lines;
}

long findPackRecord(const std::vector<PackAirport>& packs, const std::string& text) {
    // Every record's pack key is tried before any airport ident, so text that could match both
    // finds the pack.
    const std::string key = normalizeName(text);
    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i].packKey == key) return static_cast<long>(i);
    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i].airport == text) return static_cast<long>(i);
    return -1;
}

}  // namespace varonel
