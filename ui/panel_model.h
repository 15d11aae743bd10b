#pragma once
// What the panel shows, as plain data and plain rules: the per-frame copy of
// the shared state, the status rows' texts and colours, which buttons are
// enabled and the log colours. The drawing code
// only lays these out.
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "core/app_state.h"
#include "install/status_refresh.h"
#include "ui/pack_rows.h"

namespace varonel {

// Everything the panel draws in one frame, copied under stateMutex.
struct PanelCopy {
    bool taskBusy = false;  // read once per frame, before the lock
    std::string XPlaneRoot;
    std::vector<std::string> searchedPlaces;
    std::string taskLabel;
    TaskProgress progress;
    bool taskCancellable = false;
    bool cancelRequested = false;
    bool dbLoaded = false;
    std::string dbRevision;
    bool xplaneRunning = false;
    bool pluginPresent = false;
    std::string pluginVersion;
    SuppressionStatus suppression;
    bool passUnfinished = false;
    std::vector<std::string> outdatedCopyList;
    bool publishedPluginKnown = false;
    std::string publishedPluginVersion;
    bool launcherUpdated = false;
    bool suppressOnLaunch = true;
    bool restoreOnQuit = true;
    BridgeStatus bridge;
    std::string matchNote;
    bool matchingPacks = false;
    bool showAllPacks = false;
    PackList packList;
};

// Takes the lock once and copies what the panel shows (pack rows built inside,
// partitioned after the lock is released).
PanelCopy copyPanelState();

// A published plugin is offered when it is known and nothing is installed
// with a version, or the published one is newer.
bool updateOffered(const PanelCopy& copy);

// One status row: the dot, the value text and its colour, and an optional
// coloured note on the same line.
struct StatusLine {
    ImVec4 dot;
    std::string text;
    ImVec4 textColour;
    std::string note;  // empty: none
    ImVec4 noteColour;
};

StatusLine xplaneLine(const PanelCopy& copy);
StatusLine pluginLine(const PanelCopy& copy);
StatusLine serverLine(const PanelCopy& copy);
StatusLine sceneryLine(const PanelCopy& copy);
StatusLine simLine(const PanelCopy& copy);
StatusLine bridgeLine(const PanelCopy& copy);

// True when the scenery on disk was cut from another map than the one loaded.
// The manifest's revision may carry "+" and a taxi-network digest; only the
// part before the "+" names the map.
bool cutFromOlderMap(bool dbLoaded, const std::string& dbRevision, const std::string& manifestRevision);

// Which of the panel's buttons can be pressed this frame.
struct ButtonStates {
    bool restartNow = false;
    bool browse = false;
    bool plugin = false;
    bool bridge = false;
    bool deleteOldCopies = false;
    bool launch = false;
    bool updateAndSuppress = false;
    bool restoreOriginals = false;
    bool preview = false;  // "What would change": it writes nothing, so also while X-Plane runs
    bool showAllOrHide = false;
    bool packChoices = false;  // the pick combos and "Do not suppress"
    bool cancelShown = false;  // Cancel, beside the busy label, while a task that can stop runs
    bool cancel = false;       // ... until it was pressed
};
ButtonStates buttonStates(const PanelCopy& copy);

// Labels of the two buttons whose wording follows the state.
const char* pluginButtonLabel(bool pluginPresent);
const char* bridgeButtonLabel(const BridgeStatus& bridge);

// The log colours by the line's first character: "!" red, a space grey,
// anything else (and an empty line) the normal text colour.
ImVec4 logLineColour(const std::string& line);

// The busy label ("checking...") and the progress bar's fill (0 to 1, or -1
// when the task has not said how far it is) with its overlay text.
std::string busyLabel(const std::string& taskLabel);
float progressFraction(const TaskProgress& progress);
std::string progressText(const TaskProgress& progress);

// The log as one text, a line feed after each line, for the clipboard.
std::string logAsText(const std::vector<std::string>& lines);

}  // namespace varonel
