#include "packs/matching.h"

#include <set>

#include "engine/apt_dat.h"
#include "net/server_api.h"
#include "packs/inventory.h"
#include "packs/match_rules.h"
#include "packs/picks.h"

MatchResult matchPacks(const std::string& root, const std::string& pluginFolder, const DatabaseAirports& airports,
                       const ServerEndpoint& server, const LogSink& log) {
    MatchResult result;
    const Picks picks = loadPicks(pluginFolder);
    const Dismissed dismissed = loadDismissed(pluginFolder);
    std::set<std::string> seen;
    std::map<std::string, std::vector<std::string>> publishers;

    for (const std::string& path : listAptDats(root)) {
        const std::string name = packNameOf(path);
        if (name.empty()) continue;  // the global airports are never matched
        for (const std::string& airport : scanAirportIdents(path)) {
            if (airports.count(airport) == 0 || !seen.insert(airport).second) continue;
            PackAirport record;
            record.aptDat = path;
            record.packName = name;
            record.packKey = normalizeName(name);
            record.airport = airport;
            record.nameGuess = guessPublisherName(name);
            if (!server.host.empty()) {
                auto known = publishers.find(airport);
                if (known == publishers.end()) {
                    std::vector<std::string> names;
                    std::string message;
                    if (fetchPublishers(server, airport, names, message)) {
                        known = publishers.emplace(airport, std::move(names)).first;
                    } else {
                        if (result.note.empty()) result.note = message;
                        if (log) log("!! publishers for " + airport + ": " + message);
                    }
                }
                if (known != publishers.end()) {
                    record.candidateMaps = known->second;
                    record.listReceived = true;
                }
            }
            decideRecord(record, picks, dismissed);
            result.packs.push_back(std::move(record));
        }
    }
    return result;
}
