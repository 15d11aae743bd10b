#include "pass/suppression_pass.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/platform.h"
#include "engine/airport_cutter.h"
#include "packs/inventory.h"
#include "pass/pass_check.h"
#include "pass/pass_hash.h"
#include "pass/taxi_networks.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "scenery/taken_record.h"

namespace {

const char* const CHANGED_BEHIND_US = "the scenery changed behind us - the originals were put back";

void say(const LogSink& log, const std::string& line) {
    if (log) log(line);
}

// What one file is to give up, and what it left alone.
struct FilePlan {
    FileAirports airports;
    std::vector<std::string> notSuppressed;
    std::vector<std::string> publishersUsed;
    int ownMapAirports = 0;
};

// Everything one pass keeps while it walks the files.
struct PassTables {
    const GeometryDb& database;
    std::unordered_map<std::string, const PackAirport*> packIndex;  // apt.dat + 0x1F + airport
    std::set<std::string> toClaim;
    TaxiNetworks networks;
    TakenRuns taken;
    PassHash hash;
};

std::string notReadyReason(const PackAirport& record) {
    if (record.doNotSuppress) return {};
    if (record.matchStatus == MatchStatus::NEEDS_PICK) return "needs a publisher picked";
    if (record.matchStatus == MatchStatus::NO_LIST) return "no publisher list from the server";
    return {};
}

// The geometry a pack file's record asks for, or null when the airport is
// left alone (and put on the plan's not-suppressed list).
const AirportGeometry* packGeometry(const PackAirport& record, const AirportGeometry& entry, const std::string& pack,
                                    FilePlan& plan, const LogSink& log) {
    const std::string& airport = record.airport;
    if (!isSettled(record.matchStatus) || record.doNotSuppress) {
        plan.notSuppressed.push_back(airport);
        std::string reason = notReadyReason(record);
        say(log, "   " + airport + " not suppressed - " + pack + (reason.empty() ? "" : ": " + reason));
        return nullptr;
    }
    if (record.chosenMap.empty()) return &entry;
    auto variant = entry.variants.find(record.chosenMap);
    if (variant == entry.variants.end()) {
        plan.notSuppressed.push_back(airport);
        say(log, "   " + airport + " not suppressed - no " + record.chosenMap + " map published for it");
        return nullptr;
    }
    ++plan.ownMapAirports;
    if (std::find(plan.publishersUsed.begin(), plan.publishersUsed.end(), record.chosenMap) == plan.publishersUsed.end())
        plan.publishersUsed.push_back(record.chosenMap);
    return &variant->second;
}

FilePlan planFile(PassTables& tables, const std::string& file, const std::string& pack, const LogSink& log) {
    FilePlan plan;
    const bool globalFile = pack.empty();
    for (const std::string& airport : tables.toClaim) {
        const AirportGeometry& entry = tables.database.airports.at(airport);
        const AirportGeometry* chosen = &entry;
        const PackAirport* record = nullptr;
        if (!globalFile) {
            auto found = tables.packIndex.find(file + KEY_SEPARATOR + airport);
            if (found == tables.packIndex.end()) continue;  // another file may claim it
            record = found->second;
            chosen = packGeometry(*record, entry, pack, plan, log);
            if (!chosen) continue;
        }
        if (chosen->bars.empty() && chosen->leadLines.empty()) continue;
        AirportGeometry& geometry = plan.airports[airport];
        geometry.bars = chosen->bars;
        geometry.barBoxes = chosen->barBoxes;
        geometry.leadLines = chosen->leadLines;
        applyTaxiNetwork(tables.networks, airport, globalFile, record ? record->chosenMap : std::string(), geometry,
                         tables.hash, log);
    }
    return plan;
}

std::string mapTag(const std::string& pack, const FilePlan& plan) {
    if (pack.empty()) return {};
    if (plan.publishersUsed.empty()) return "  [base map]";
    std::string joined;
    for (const std::string& publisher : plan.publishersUsed) joined += (joined.empty() ? "" : ", ") + publisher;
    return "  [" + joined + "'s map]";
}

PassResult rollBack(PassResult result, const std::string& pluginFolder, const std::string& root,
                    const std::string& message) {
    restoreAll(pluginFolder, LogSink(), root, nullptr);
    result.ok = false;
    result.message = message;
    return result;
}

}  // namespace

PassResult runSuppressionPass(const std::string& root, const std::string& pluginFolder, const GeometryDb& database,
                              const LogSink& log, bool restoreOnQuit, const ServerEndpoint& server,
                              const std::vector<PackAirport>& packs, const ProgressSink& progress) {
    PassResult result;
    // An unknown root would list files relative to wherever we run.
    const std::vector<std::string> files = root.empty() ? std::vector<std::string>() : listAptDats(root);
    if (files.empty()) {
        result.message = "no apt.dat found under " + root;
        return result;
    }

    // Without the plugin folder no cut could be recorded, and the pass would
    // put everything back for want of a manifest.
    createFolders(pluginFolder);

    PassTables tables{database, {}, {}, {}, {}, {}};
    for (const PackAirport& record : packs) tables.packIndex[record.aptDat + KEY_SEPARATOR + record.airport] = &record;
    for (const auto& entry : database.airports) tables.toClaim.insert(entry.first);
    tables.networks = loadTaxiNetworks(server, log);
    // Read once for the whole pass: every recorded file and the check at the
    // end work on this copy, which each save keeps equal to the file.
    ManifestCopy manifest = readManifestCopy(pluginFolder);

    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (tables.toClaim.empty()) break;  // the large global file is read only when needed
        const std::string pack = packNameOf(file);
        FilePlan plan = planFile(tables, file, pack, log);

        TaskProgress step{"cutting", static_cast<int>(i + 1), static_cast<int>(files.size()), 0,
                          plan.airports.empty() ? 0 : fileStatus(file).size};
        ByteProgress onBytes;
        if (progress) {
            progress(step);
            onBytes = [&](int64_t done) {
                step.bytesDone = std::min(done, step.bytesTotal);
                progress(step);
            };
        }
        std::vector<std::string> claimed;
        CutOutcome outcome = cutAptDat(file, plan.airports, claimed, &tables.taken, pluginFolder, onBytes);
        if (!outcome.ok) return rollBack(result, pluginFolder, root, file + ": " + outcome.message);

        for (const std::string& airport : claimed) tables.toClaim.erase(airport);
        for (const std::string& airport : plan.notSuppressed) {
            tables.toClaim.erase(airport);
            ++result.notSuppressed;
        }
        if (outcome.rewritten) {
            recordCut(manifest, file, claimed, passSignature(database.revision, tables.hash), "launcher",
                      restoreOnQuit);
            ++result.files;
            result.exclusions += outcome.exclusions;
        }
        result.airports += static_cast<int>(claimed.size());
        if (plan.ownMapAirports != 0) ++result.ownMapPacks;
        say(log, "   " + file + "  - " + outcome.message + mapTag(pack, plan));
    }
    result.unclaimed = static_cast<int>(tables.toClaim.size());

    if (progress) progress({"checking", 0, 0, 0, 0});
    PassCheck check = checkAgainstManifest(manifest, log);
    if (!check.anyFileSeen && result.airports != 0) {
        say(log, "!! nothing was recorded - the pass did not take.");
        return rollBack(result, pluginFolder, root, CHANGED_BEHIND_US);
    }
    if (check.mismatches != 0) return rollBack(result, pluginFolder, root, CHANGED_BEHIND_US);

    for (const auto& entry : tables.taken) result.lightRuns += static_cast<int>(entry.second.size());
    if (!tables.taken.empty() && !writeTakenRecord(pluginFolder, database.revision, tables.taken))
        say(log, "!! could not record what was darkened - the field will be dark when nobody is controlling");
    result.ok = true;
    return result;
}
