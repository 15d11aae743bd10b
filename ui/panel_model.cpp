/*
 * Turns the shared state into what the panel shows. copyPanelState takes stateMutex once and
 * copies application, server, status and pack state into a PanelCopy. Every other function here is
 * a rule over that copy alone, choosing status dots and texts, which buttons are live, log colours
 * and progress figures. The lock is therefore held only for the copy, and drawing runs unlocked
 * for the rest of the frame.
 */
#include "ui/panel_model.h"

#include <algorithm>
#include <mutex>

#include "core/app_state.h"
#include "install/status_report.h"
#include "net/server_api.h"
#include "net/server_state.h"
#include "packs/pack_state.h"
#include "ui/palette.h"

namespace varonel {

PanelCopy copyPanelState() {
    PanelCopy c;
    // taskBusy is read outside the lock, so it can disagree with the task fields copied just below
    // within the same frame.
    c.taskBusy = appState.taskBusy;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        c.XPlaneRoot = appState.installation.xplaneRoot;
        c.searchedPlaces = appState.searchedPlaces;
        c.taskLabel = appState.taskLabel;
        c.progress = appState.progress;
        c.taskCancellable = appState.taskCancellable;
        c.cancelRequested = appState.cancelRequested;
        c.dbLoaded = serverState.dbLoaded;
        c.dbRevision = serverState.db.revision;
        c.xplaneRunning = statusState.xplaneRunning;
        c.pluginPresent = statusState.pluginPresent;
        c.pluginVersion = statusState.pluginVersion;
        c.suppression = statusState.suppression;
        c.passUnfinished = statusState.passUnfinished;
        c.outdatedCopyList = statusState.outdatedCopyList;
        c.publishedPluginKnown = serverState.publishedPluginKnown;
        c.publishedPluginVersion = serverState.publishedPlugin.version;
        c.launcherUpdated = serverState.launcherUpdated;
        c.suppressOnLaunch = appState.suppressOnLaunch;
        c.restoreOnQuit = appState.restoreOnQuit;
        c.bridge = statusState.bridge;
        c.matchNote = packState.matchNote;
        c.matchingPacks = packState.matchingPacks;
        c.showAllPacks = packState.showAllPacks;
        // Rows are built while the lock is held because they read pack state directly. Each row
        // then gets the last outcome stored for its apt.dat and airport, or a null outcome when
        // none is stored.
        c.packList = buildPackList(packState.packs, packState.touchedPacks, packState.showAllPacks);
        for (PackRow& row : c.packList.rows) {
            const auto found = packState.lastOutcomes.find(packOutcomeKey(row.aptDat, row.airport));
            row.outcome = rowOutcome(found == packState.lastOutcomes.end() ? nullptr : &found->second);
        }
    }
    // Partitioning only reorders the copied rows, so it runs after the lock is released.
    partitionPackRows(c.packList.rows);
    return c;
}

bool updateOffered(const PanelCopy& c) {
    // An empty installed version offers whatever is published; otherwise isNewerVersion decides.
    return c.publishedPluginKnown &&
           (c.pluginVersion.empty() || isNewerVersion(c.publishedPluginVersion, c.pluginVersion));
}

namespace {

StatusLine line(const ImVec4& dot, const std::string& text, const ImVec4& textColour = colText) {
    StatusLine out;
    out.dot = dot;
    out.text = text;
    out.textColour = textColour;
    out.noteColour = colDim;
    return out;
}

}  // namespace

StatusLine xplaneLine(const PanelCopy& c) {
    return c.XPlaneRoot.empty() ? line(colBad, "not found") : line(colGood, c.XPlaneRoot);
}

StatusLine pluginLine(const PanelCopy& c) {
    const bool offered = updateOffered(c);
    // The dot is red when the plugin is missing, amber when an update is offered and green
    // otherwise; the note names the version on offer.
    StatusLine out = line(!c.pluginPresent ? colBad
                          : offered        ? colWarn
                                           : colGood,
                          pluginStatusText(c.pluginPresent, c.pluginVersion));
    if (offered) {
        out.note = "-> " + c.publishedPluginVersion + " available";
        out.noteColour = colWarn;
    }
    return out;
}

StatusLine serverLine(const PanelCopy& c) {
    return c.dbLoaded ? line(colGood, "connected") : line(colBad, "not connected");
}

bool cutFromOlderMap(bool dbLoaded, const std::string& dbRevision, const std::string& manifestRevision) {
    // An unloaded database or either revision being unknown never flags the scenery.
    if (!dbLoaded || dbRevision.empty() || manifestRevision.empty()) return false;
    // Compares only the part before the first '+': manifest "r42+abc" against database "r42" is
    // not older. Without a '+', find returns npos and the whole string is compared.
    return manifestRevision.substr(0, manifestRevision.find('+')) != dbRevision;
}

StatusLine sceneryLine(const PanelCopy& c) {
    const std::string text = sceneryStatusText(c.suppression, c.passUnfinished);
    // An unfinished pass turns the text amber too, and it is checked before the suppressed state.
    if (c.passUnfinished) return line(colWarn, text, colWarn);
    if (!c.suppression.suppressed) return line(colWarn, text);
    StatusLine out = line(colGood, text);
    if (cutFromOlderMap(c.dbLoaded, c.dbRevision, c.suppression.mapRevision)) {
        out.note = "from an older map";
        out.noteColour = colWarn;
    }
    return out;
}

StatusLine simLine(const PanelCopy& c) {
    return line(c.xplaneRunning ? colBad : colGood, simStatusText(c.xplaneRunning));
}

StatusLine bridgeLine(const PanelCopy& c) {
    const BridgeStatus& b = c.bridge;
    // With no xPilot found, the whole row is dimmed and has no note.
    if (!b.xpilotFound) return line(colDim, bridgeStatusText(b), colDim);
    StatusLine out = line(b.bridgeCurrent ? colGood : colWarn, bridgeStatusText(b));
    // A current bridge shows its target as the note; an outdated one shows the xPilot version, or
    // nothing when that version is unknown.
    out.note = b.bridgeCurrent ? b.bridgeTarget : b.xpilotVersion.empty() ? "" : "xPilot " + b.xpilotVersion;
    return out;
}

ButtonStates buttonStates(const PanelCopy& c) {
    const bool idle = !c.taskBusy;
    // Every control that writes scenery also waits for X-Plane to be closed.
    const bool sceneryFree = idle && !c.xplaneRunning;
    ButtonStates s;
    s.restartNow = idle;
    s.browse = idle;
    s.plugin = sceneryFree && c.publishedPluginKnown;
    s.bridge = idle;
    s.deleteOldCopies = idle;
    s.launch = sceneryFree && !c.XPlaneRoot.empty() && c.pluginPresent;
    // Without an X-Plane folder there is no scenery to cut or put back.
    s.updateAndSuppress = sceneryFree && !c.XPlaneRoot.empty();
    // Restore needs everything Update & Suppress needs, plus something to restore: a suppressed
    // state or an unfinished pass.
    s.restoreOriginals = s.updateAndSuppress && (c.suppression.suppressed || c.passUnfinished);
    s.preview = idle && !c.XPlaneRoot.empty();
    s.showAllOrHide = idle;
    s.packChoices = idle;
    s.cancelShown = c.taskBusy && c.taskCancellable;
    // Cancel stays visible but disabled once pressed, until the task ends.
    s.cancel = s.cancelShown && !c.cancelRequested;
    return s;
}

const char* pluginButtonLabel(bool pluginPresent) { return pluginPresent ? "Update" : "Install"; }

const char* bridgeButtonLabel(const BridgeStatus& bridge) {
    return bridge.bridgePresent ? "Update bridge" : "Install bridge";
}

ImVec4 logLineColour(const std::string& line) {
    if (line.empty()) return colText;
    if (line[0] == '!') return colBad;
    if (line[0] == ' ') return colDim;
    return colText;
}

std::string busyLabel(const std::string& taskLabel) { return taskLabel + "..."; }

float progressFraction(const TaskProgress& p) {
    if (p.bytesTotal > 0 && p.fileCount > 0) {
        // Whole files done plus the share of the one being worked on.
        const double part = static_cast<double>(p.bytesDone) / static_cast<double>(p.bytesTotal);
        // The file in progress counts as fileIndex, one-based: file 3 of 4 half done gives (2 +
        // 0.5) / 4 = 0.625.
        const double done = (p.fileIndex > 0 ? p.fileIndex - 1 : 0) + std::min(1.0, part);
        return static_cast<float>(std::min(1.0, done / p.fileCount));
    }
    // With only bytes or only a file count, that one measure gives the fraction; with neither, -1
    // marks progress as unknown.
    if (p.bytesTotal > 0) return static_cast<float>(std::min(1.0, static_cast<double>(p.bytesDone) / p.bytesTotal));
    if (p.fileCount > 0) return static_cast<float>(std::min(1.0, static_cast<double>(p.fileIndex) / p.fileCount));
    return -1.0f;
}

std::string progressText(const TaskProgress& p) {
    std::string text = p.step;
    if (p.fileCount > 0) {
        if (!text.empty()) text += ' ';
        // The overlay reads, for example, "copying 3 of 4", or just the step when no file count is
        // known.
        text += std::to_string(p.fileIndex) + " of " + std::to_string(p.fileCount);
    }
    return text;
}

std::string logAsText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace varonel
