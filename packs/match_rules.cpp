/*
 * Derives pack keys and publisher guesses from pack folder names, and settles each record's map. A
 * stored user pick wins; otherwise the normalized guess must equal exactly one normalized
 * candidate map.
 */
#include "packs/match_rules.h"

namespace varonel {

std::string normalizeName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ') continue;
        // Only ASCII A-Z is folded, so accented or non-UTF-8 bytes pass unchanged; e.g. "My Pack"
        // becomes "mypack".
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::string guessPublisherName(const std::string& packName) {
    // find returns npos when there is no " - ", and substr(0, npos) keeps the whole name; e.g.
    // "Acme - KXYZ Airport" gives "Acme".
    std::string guess = packName.substr(0, packName.find(" - "));
    while (!guess.empty() && guess.back() == ' ') guess.pop_back();
    // A name that starts with " - " leaves nothing before it, so the whole name is used as the
    // guess.
    return guess.empty() ? packName : guess;
}

void decideRecord(PackAirport& record, const Picks& picks, const Dismissed& dismissed) {
    auto pick = picks.find(record.packKey);
    if (pick != picks.end()) {
        record.matchStatus = MatchStatus::USER_PICK;
        record.chosenMap = pick->second;
    } else {
        // Cleared so that a pick removed since the last decision no longer leaves its map in
        // place.
        record.chosenMap.clear();
        if (!record.listReceived) {
            record.matchStatus = MatchStatus::NO_LIST;
        } else if (record.candidateMaps.empty()) {
            record.matchStatus = MatchStatus::NO_ADDON_MAP;
        } else {
            const std::string guess = normalizeName(record.nameGuess);
            int matches = 0;
            const std::string* match = nullptr;
            for (const std::string& candidate : record.candidateMaps) {
                if (normalizeName(candidate) != guess) continue;
                ++matches;
                match = &candidate;
            }
            // No equal candidate and two or more equal candidates both leave the choice to the
            // user.
            if (matches == 1) {
                record.matchStatus = MatchStatus::NAME_MATCH;
                record.chosenMap = *match;
            } else {
                record.matchStatus = MatchStatus::NEEDS_PICK;
            }
        }
    }
    // Set whatever the status is, so a dismissed record still keeps its match for display.
    record.doNotSuppress = dismissed.count(record.packKey) != 0;
}

}  // namespace varonel
