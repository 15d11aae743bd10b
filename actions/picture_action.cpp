/*
 * Draws one airport's taxiway lights as a suppression pass would leave them. pictureOfAirport
 * refreshes the server data, rematches the packs and runs the pass as a preview, collecting the
 * geometry planned for the airport per file. It then picks the apt.dat to draw and reads the
 * airport's block from that file's original. drawPicture stores the result in previewState, and
 * startPicture runs drawPicture as a task.
 */
#include "actions/picture_action.h"

#include <map>
#include <mutex>

#include "actions/pack_matching.h"
#include "actions/preview_action.h"
#include "actions/server_refresh.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/line_io.h"
#include "core/platform.h"
#include "engine/airport_blocks.h"
#include "net/server_state.h"
#include "packs/inventory.h"
#include "packs/match_rules.h"
#include "pass/suppression_pass.h"
#include "scenery/rewrite.h"

namespace varonel {

namespace {

// The block of `airport` in the file, header first; empty when the file
// defines none (or cannot be read).
std::vector<std::string> airportBlockIn(const std::string& path, const std::string& airport) {
    std::vector<std::string> lines;
    FileHandle in;
    // An unreadable file gives an empty block, which callers treat the same as the airport not
    // being in it.
    if (!openForRead(path, in)) return lines;
    // The filter is true only while lines is empty, so only the first block of the airport is kept
    // and any later one is skipped.
    AirportBlockStream stream([&](std::string_view identifier) { return lines.empty() && identifier == airport; },
                              [&](const std::string&, std::string_view text) { blockLines(text, lines); },
                              [](std::string_view) {});
    // The file is fed to the block parser piece by piece rather than read whole.
    readPieces(in, [&](std::string_view bytes) { stream.feedBytes(bytes); });
    stream.finish();
    closeFile(in);
    return lines;
}

bool namesPack(const std::string& aptDat, const std::string& pack) {
    const std::string name = packNameOf(aptDat);
    // Both names go through normalizeName before comparing; an apt.dat with no pack name never
    // matches.
    return !name.empty() && normalizeName(name) == normalizeName(pack);
}

}  // namespace

PictureOutcome pictureOfAirport(const Installation& installation, const std::string& airport, const std::string& pack) {
    PictureOutcome outcome;
    refreshServerData();
    // Without loaded maps, the outcome carries mapsLoaded's message and ok stays false.
    const TaskResult maps = mapsLoaded();
    if (!maps.ok) {
        outcome.message = maps.message;
        return outcome;
    }
    // Read in place without the lock: only the refresh writes it, on this thread.
    const GeometryDb& database = serverState.db;
    if (database.airports.count(airport) == 0) {
        outcome.message = "the map database does not know " + airport;
        return outcome;
    }

    std::vector<std::string> files;
    for (const std::string& file : listAptDats(installation.xplaneRoot))
        if (pack.empty() || namesPack(file, pack)) files.push_back(file);
    if (files.empty()) {
        outcome.message = pack.empty() ? "no apt.dat found under " + installation.xplaneRoot
                                       : "no installed scenery pack named " + pack;
        return outcome;
    }

    // Matching also replaces packState's list, so the window's pack list is refreshed as a side
    // effect.
    const std::vector<PackAirport> packs = matchPacksTask(installation, database.airports);
    std::map<std::string, AirportGeometry> planned;  // by file
    PassPreview preview;
    // Keeps only the geometry planned for this airport, keyed by file; a later call for the same
    // file overwrites the earlier one.
    preview.planned = [&](const std::string& file, const std::string& id, const AirportGeometry& geometry) {
        if (id == airport) planned[file] = geometry;
    };
    // Passing the PassPreview pointer is what routes the planned cuts into planned above.
    const PassResult pass = runSuppressionPass(installation, database, packs, {true, currentServer()}, {}, &preview);

    // The file the pass cuts the airport in, else the first that defines it.
    std::string claimedIn;
    std::string whyNot;
    // When several outcomes name the airport, the last darkened one sets claimedIn and the last
    // undarkened one sets whyNot.
    for (const PackOutcome& told : pass.outcomes) {
        if (told.airport != airport) continue;
        if (told.darkened)
            claimedIn = told.aptDat;
        else
            whyNot = told.whyNot;
    }
    for (const std::string& file : files) {
        // With no pack named and a claiming file known, only that file is tried. With a pack
        // named, every kept file is tried in order and the first holding a block wins.
        if (!claimedIn.empty() && file != claimedIn && pack.empty()) continue;
        // The block is read from the path originalOfAptDat gives for the file, not necessarily the
        // file itself.
        std::vector<std::string> block = airportBlockIn(originalOfAptDat(file, installation.pluginFolder), airport);
        if (block.empty()) continue;
        outcome.aptDat = file;
        const auto geometry = planned.find(file);
        // Drawn darkened only when this file is the claimant and the preview planned geometry for
        // it; otherwise an empty geometry draws it fully lit.
        if (file == claimedIn && geometry != planned.end()) {
            outcome.note = "darkened";
            outcome.picture = drawAirport(airport, block, geometry->second);
        } else {
            // The reason is chosen in order: claimed by another file, then the pack's own reason,
            // then the pass's failure, else nothing to take.
            outcome.note = !claimedIn.empty() ? "left lit - the pass cuts it in " + claimedIn
                           : !whyNot.empty()  ? "left lit - " + whyNot
                           : !pass.ok         ? "left lit - " + pass.message
                                              : "left lit - nothing to take";
            outcome.picture = drawAirport(airport, block, AirportGeometry{});
        }
        outcome.ok = true;
        return outcome;
    }
    // Reached when no kept file holds a block of the airport.
    outcome.message = airport + " is in no installed apt.dat" + (pack.empty() ? std::string() : " of " + pack);
    return outcome;
}

TaskResult drawPicture(const Installation& installation, const std::string& airport, const std::string& pack) {
    PictureOutcome outcome = pictureOfAirport(installation, airport, pack);
    if (!outcome.ok) LOG("!! " + outcome.message);
    std::lock_guard<std::mutex> lock(stateMutex);
    // pictureShown is cleared on failure, while the old picture fields stay as they were.
    previewState.pictureShown = outcome.ok;
    if (!outcome.ok) return {false, outcome.message};
    previewState.pictureAptDat = outcome.aptDat;
    previewState.pictureNote = outcome.note;
    previewState.picture = std::move(outcome.picture);
    return {};
}

void startPicture(const std::string& airport, const std::string& aptDat) {
    // Only the pack name is passed on. For the global file, which has no pack name, the task
    // therefore draws from the file the pass claims the airport in.
    const std::string pack = packNameOf(aptDat);
    startTask(PICTURE_LABEL,
              [airport, pack](const Installation& installation) { return drawPicture(installation, airport, pack); });
}

}  // namespace varonel
