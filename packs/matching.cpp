#include "packs/matching.h"

#include <set>

#include "core/side_by_side.h"
#include "engine/apt_dat.h"
#include "net/server_api.h"
#include "packs/inventory.h"
#include "packs/match_rules.h"
#include "packs/picks.h"

namespace varonel {

namespace {

// Publisher lists asked for at once: each is a short request, and one after
// another they cost a round trip each.
constexpr size_t PUBLISHER_REQUESTS_AT_ONCE = 4;

struct PublisherAnswer {
    bool received = false;
    std::vector<std::string> names;
    std::string message;  // why not, when not received
};

// The publisher list of each airport, in the order given.
std::vector<PublisherAnswer> fetchPublisherLists(const ServerEndpoint& server,
                                                 const std::vector<std::string>& airports) {
    std::vector<PublisherAnswer> answers(airports.size());
    runSideBySide(airports.size(), PUBLISHER_REQUESTS_AT_ONCE, [&](size_t i) {
        answers[i].received = fetchPublishers(server, airports[i], answers[i].names, answers[i].message);
    });
    return answers;
}

}  // namespace

MatchResult matchPacks(const Installation& installation, const DatabaseAirports& airports, const ServerEndpoint& server,
                       const LogSink& log) {
    MatchResult result;
    const Picks picks = loadPicks(installation.pluginFolder);
    const Dismissed dismissed = loadDismissed(installation.pluginFolder);
    std::set<std::string> seen;  // each airport is matched once, for the first pack that has it

    for (const std::string& path : listAptDats(installation.xplaneRoot)) {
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
            result.packs.push_back(std::move(record));
        }
    }

    std::vector<PublisherAnswer> answers;
    if (!server.host.empty()) {
        std::vector<std::string> asked;
        for (const PackAirport& record : result.packs) asked.push_back(record.airport);
        answers = fetchPublisherLists(server, asked);
    }
    for (size_t i = 0; i < result.packs.size(); ++i) {
        PackAirport& record = result.packs[i];
        if (i < answers.size()) {
            PublisherAnswer& answer = answers[i];
            if (answer.received) {
                record.candidateMaps = std::move(answer.names);
                record.listReceived = true;
            } else {
                if (result.note.empty()) result.note = answer.message;
                if (log) log("!! publishers for " + record.airport + ": " + answer.message);
            }
        }
        decideRecord(record, picks, dismissed);
    }
    return result;
}

}  // namespace varonel
