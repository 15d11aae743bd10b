#include "pass/suppression_pass.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <unordered_map>

#include "core/platform.h"
#include "core/side_by_side.h"
#include "engine/airport_cutter.h"
#include "packs/inventory.h"
#include "pass/pass_check.h"
#include "pass/pass_hash.h"
#include "pass/taxi_networks.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "scenery/taken_record.h"

namespace varonel {

namespace {

const char* const CHANGED_BEHIND_US = "the scenery changed behind us - the originals were put back";

void say(const LogSink& log, const std::string& line) {
    if (log) log(line);
}

// What one file is to give up, and what it left alone.
struct FilePlan {
    FileAirports airports;
    std::vector<std::string> notSuppressed;
    std::vector<std::string> whyNotSuppressed;  // beside notSuppressed
    std::vector<std::string> publishersUsed;
    int ownMapAirports = 0;
};

// Everything one pass keeps while it walks the files.
struct PassTables {
    const GeometryDb& database;
    // Each pack file's records by airport, in airport order: a pack file's
    // plan looks at its own few airports, not at every one still to claim.
    std::unordered_map<std::string, std::map<std::string, const PackAirport*>> packIndex;
    std::set<std::string> toClaim;
    TaxiNetworks networks;
    TakenRuns taken;
    PassHash hash;
    const PassPreview* preview;  // null for a pass that writes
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
        plan.whyNotSuppressed.push_back(!reason.empty()        ? reason
                                        : record.doNotSuppress ? "you keep it out"
                                                               : "no map settled for it");
        say(log, "   " + airport + " not suppressed - " + pack + (reason.empty() ? "" : ": " + reason));
        return nullptr;
    }
    if (record.chosenMap.empty()) return &entry;
    auto variant = entry.variants.find(record.chosenMap);
    if (variant == entry.variants.end()) {
        plan.notSuppressed.push_back(airport);
        plan.whyNotSuppressed.push_back("no " + record.chosenMap + " map published for it");
        say(log, "   " + airport + " not suppressed - no " + record.chosenMap + " map published for it");
        return nullptr;
    }
    ++plan.ownMapAirports;
    if (std::find(plan.publishersUsed.begin(), plan.publishersUsed.end(), record.chosenMap) ==
        plan.publishersUsed.end())
        plan.publishersUsed.push_back(record.chosenMap);
    return &variant->second;
}

// One airport still to claim, for the global file (no record) or a pack file.
void planAirport(PassTables& tables, const std::string& file, const std::string& airport, const PackAirport* record,
                 const std::string& pack, FilePlan& plan, const LogSink& log) {
    const AirportGeometry& entry = tables.database.airports.at(airport);
    const AirportGeometry* chosen = record ? packGeometry(*record, entry, pack, plan, log) : &entry;
    if (!chosen || (chosen->bars.empty() && chosen->leadLines.empty())) return;
    AirportGeometry& geometry = plan.airports[airport];
    geometry.bars = chosen->bars;
    geometry.barBoxes = chosen->barBoxes;
    geometry.leadLines = chosen->leadLines;
    applyTaxiNetwork(tables.networks, airport, !record, record ? record->chosenMap : std::string(), geometry,
                     tables.hash, log);
    if (tables.preview && tables.preview->planned) tables.preview->planned(file, airport, geometry);
}

// The airports are taken in airport order either way.
FilePlan planFile(PassTables& tables, const std::string& file, const std::string& pack, const LogSink& log) {
    FilePlan plan;
    if (pack.empty()) {
        for (const std::string& airport : tables.toClaim) planAirport(tables, file, airport, nullptr, pack, plan, log);
        return plan;
    }
    auto records = tables.packIndex.find(file);
    if (records == tables.packIndex.end()) return plan;
    for (const auto& [airport, record] : records->second)
        if (tables.toClaim.count(airport) != 0) planAirport(tables, file, airport, record, pack, plan, log);
    return plan;
}

std::string mapName(const std::string& pack, const FilePlan& plan) {
    if (pack.empty()) return {};
    if (plan.publishersUsed.empty()) return "base map";
    std::string joined;
    for (const std::string& publisher : plan.publishersUsed) joined += (joined.empty() ? "" : ", ") + publisher;
    return joined + "'s map";
}

std::string mapTag(const std::string& pack, const FilePlan& plan) {
    const std::string name = mapName(pack, plan);
    return name.empty() ? name : "  [" + name + "]";
}

// Pack files cut side by side. Each small file's cut is mostly waiting for
// the disk (a backup, two marks and the rewrite, each flushed in order).
constexpr size_t FILES_CUT_AT_ONCE = 4;

// One file's share of the pass: planned in file order, cut (perhaps beside
// other pack files), then told and recorded in file order.
struct FileWork {
    size_t index = 0;  // in the pass's file list
    std::string file;
    std::string pack;
    FilePlan plan;
    std::vector<std::string> planLog;  // what its planning said, told before its outcome
    std::string signature;             // the pass signature as its plan left the hash
    std::vector<std::string> claimed;
    TakenRuns taken;
    CutOutcome outcome;
};

// A preview reads the file and cuts it in memory.
using FileCut = CutOutcome (*)(const std::string&, const FileAirports&, std::vector<std::string>&, TakenRuns*,
                               const std::string&, const ByteProgress&);

void cutFile(FileWork& work, size_t fileCount, const std::string& pluginFolder, FileCut cut,
             const ProgressSink& progress) {
    TaskProgress step{"cutting", static_cast<int>(work.index + 1), static_cast<int>(fileCount), 0,
                      work.plan.airports.empty() ? 0 : fileStatus(work.file).size};
    ByteProgress onBytes;
    if (progress) {
        progress(step);
        onBytes = [&](int64_t done) {
            step.bytesDone = std::min(done, step.bytesTotal);
            progress(step);
        };
    }
    work.outcome = cut(work.file, work.plan.airports, work.claimed, &work.taken, pluginFolder, onBytes);
}

// Cuts the batch's files, several at once when there are several. A cut that
// throws is a failed cut, as it would be on the task's own thread.
void cutFiles(std::vector<FileWork>& batch, size_t fileCount, const std::string& pluginFolder, FileCut cut,
              const ProgressSink& progress) {
    FileOrderProgress ordered(progress);
    ProgressSink inOrder;
    if (progress) inOrder = [&](const TaskProgress& report) { ordered(report); };
    runSideBySide(batch.size(), FILES_CUT_AT_ONCE, [&](size_t k) {
        try {
            cutFile(batch[k], fileCount, pluginFolder, cut, inOrder);
        } catch (const std::exception& e) {
            batch[k].outcome.ok = false;
            batch[k].outcome.message = std::string("unexpected error: ") + e.what();
        }
    });
}

// Larger pack files are cut alone: each cut holds its own buffers, and
// several large ones at once would each add theirs to the pass's memory.
constexpr int64_t SIDE_BY_SIDE_SIZE = 8 << 20;

bool mayGoSideBySide(const std::string& file) {
    return !packNameOf(file).empty() && fileStatus(file).size <= SIDE_BY_SIDE_SIZE;
}

// How many files from `first` on form the next batch: a run of small pack
// files, when every airport is matched to one pack file at most. Each then
// gives up only its own airports, so no plan in the run depends on another's
// cut; the global airports file takes what the packs before it left, alone.
size_t batchSize(const std::vector<std::string>& files, size_t first, bool packsOwnTheirAirports) {
    size_t end = first + 1;
    if (packsOwnTheirAirports && mayGoSideBySide(files[first]))
        while (end < files.size() && mayGoSideBySide(files[end])) ++end;
    return end - first;
}

bool eachAirportInOnePackFile(const std::vector<PackAirport>& packs) {
    std::set<std::string> seen;
    for (const PackAirport& record : packs)
        if (!seen.insert(record.airport).second) return false;
    return true;
}

// The roll-back is handed every file the pass changed, as it left each: a
// cut's rows wait for the end of its batch, and a file a failed cut left
// backed up may have no mark.
PassResult rollBack(PassResult result, const Installation& installation, bool inMemory,
                    const std::vector<ChangedFile>& changed, const std::string& message) {
    if (!inMemory) restoreAll(installation, {LogSink(), ProgressSink(), changed});
    result.ok = false;
    result.message = message;
    return result;
}

}  // namespace

PassResult runSuppressionPass(const Installation& installation, const GeometryDb& database,
                              const std::vector<PackAirport>& packs, const PassOptions& options, const PassHooks& hooks,
                              const PassPreview* preview) {
    const bool inMemory = preview != nullptr;
    const LogSink& log = hooks.log;
    const ProgressSink& progress = hooks.progress;
    const std::atomic<bool>* cancel = hooks.cancel;
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    const char* const cancelledText = inMemory ? PREVIEW_CANCELLED_TEXT : PASS_CANCELLED_TEXT;
    PassResult result;
    // An unknown root would list files relative to wherever we run.
    const std::vector<std::string> files =
        installation.xplaneRoot.empty() ? std::vector<std::string>() : listAptDats(installation.xplaneRoot);
    if (files.empty()) {
        result.message = "no apt.dat found under " + installation.xplaneRoot;
        return result;
    }

    // Without the plugin folder no cut could be recorded, and the pass would
    // put everything back for want of a manifest.
    if (!inMemory) createFolders(installation.pluginFolder);

    PassTables tables{database, {}, {}, {}, {}, {}, preview};
    for (const PackAirport& record : packs) tables.packIndex[record.aptDat][record.airport] = &record;
    for (const auto& entry : database.airports) tables.toClaim.insert(entry.first);
    tables.networks = loadTaxiNetworks(options.server, log, cancel);
    // Read once for the whole pass: every recorded file and the check at the
    // end work on this copy, which each save keeps equal to the file.
    Manifest manifest = Manifest::read(installation.pluginFolder);

    const bool packsOwnTheirAirports = eachAirportInOnePackFile(packs);
    std::vector<ChangedFile> changed;
    size_t first = 0;
    while (first < files.size() && !tables.toClaim.empty()) {  // the large global file is read only when needed
        if (cancelled()) return rollBack(result, installation, inMemory, changed, cancelledText);
        std::vector<FileWork> batch(batchSize(files, first, packsOwnTheirAirports));
        for (size_t k = 0; k < batch.size(); ++k) {
            FileWork& work = batch[k];
            work.index = first + k;
            work.file = files[work.index];
            work.pack = packNameOf(work.file);
            const LogSink toldLater = [&work](const std::string& line) { work.planLog.push_back(line); };
            work.plan = planFile(tables, work.file, work.pack, toldLater);
            work.signature = passSignature(database.revision, tables.hash);
        }
        // Networks left out of a plan because of Cancel must not be cut without.
        if (cancelled()) return rollBack(result, installation, inMemory, changed, cancelledText);
        cutFiles(batch, files.size(), installation.pluginFolder, inMemory ? previewCutAptDat : cutAptDat, progress);
        for (const FileWork& work : batch)
            if (work.outcome.changed.valid) changed.push_back({work.file, work.outcome.changed});

        // The batch's rows are saved once, and before a rollback reads the
        // file. Until then a cut in place is known by its mark and by
        // `changed`, as it is between its rename and any save.
        for (FileWork& work : batch) {
            // A file whose turn comes with nothing left to claim planned and
            // cut nothing (its airports would still be unclaimed).
            if (tables.toClaim.empty()) break;
            for (const std::string& line : work.planLog) say(log, line);
            const CutOutcome& outcome = work.outcome;
            if (!outcome.ok) {
                if (!inMemory) manifest.save();
                return rollBack(result, installation, inMemory, changed, work.file + ": " + outcome.message);
            }

            for (const std::string& airport : work.claimed) {
                tables.toClaim.erase(airport);
                const auto runs = work.taken.find(airport);
                result.outcomes.push_back({work.file,
                                           airport,
                                           true,
                                           runs == work.taken.end() ? 0 : static_cast<int>(runs->second.size()),
                                           {}});
            }
            for (size_t i = 0; i < work.plan.notSuppressed.size(); ++i) {
                tables.toClaim.erase(work.plan.notSuppressed[i]);
                ++result.notSuppressed;
                result.outcomes.push_back(
                    {work.file, work.plan.notSuppressed[i], false, 0, work.plan.whyNotSuppressed[i]});
            }
            for (auto& [airport, runs] : work.taken) tables.taken[airport] = std::move(runs);
            if (outcome.rewritten) {
                if (!inMemory)
                    manifest.record(work.file, work.claimed, work.signature, "launcher", options.restoreOnQuit);
                ++result.files;
                result.exclusions += outcome.exclusions;
            }
            result.airports += static_cast<int>(work.claimed.size());
            if (work.plan.ownMapAirports != 0) ++result.ownMapPacks;
            result.fileOutcomes.push_back({work.file, static_cast<int>(work.claimed.size()),
                                           outcome.rewritten ? outcome.exclusions : 0, mapName(work.pack, work.plan)});
            say(log, "   " + work.file + "  - " + outcome.message + mapTag(work.pack, work.plan));
        }
        if (!inMemory) manifest.save();
        first += batch.size();
    }
    result.unclaimed = static_cast<int>(tables.toClaim.size());
    if (cancelled()) return rollBack(result, installation, inMemory, changed, cancelledText);

    if (progress) progress({"checking", 0, 0, 0, 0});
    // A preview's files are as they were: what it checks is whether the pass
    // would have recorded any.
    PassCheck check;
    if (inMemory)
        check.anyFileSeen = result.files != 0;
    else
        check = checkAgainstManifest(manifest, log);
    if (!check.anyFileSeen && result.airports != 0) {
        say(log, "!! nothing was recorded - the pass did not take.");
        return rollBack(result, installation, inMemory, changed, CHANGED_BEHIND_US);
    }
    if (check.mismatches != 0) return rollBack(result, installation, inMemory, changed, CHANGED_BEHIND_US);

    for (const auto& entry : tables.taken) result.lightRuns += static_cast<int>(entry.second.size());
    if (!inMemory && !tables.taken.empty() &&
        !writeTakenRecord(installation.pluginFolder, database.revision, tables.taken))
        say(log, "!! could not record what was darkened - the field will be dark when nobody is controlling");
    result.ok = true;
    return result;
}

}  // namespace varonel
