// The panel's rules as plain data: the status rows' texts and colours, which
// buttons can be pressed, the log colours, the progress and the window's size.
#include <gtest/gtest.h>

#include "ui/palette.h"
#include "ui/panel_model.h"
#include "ui/window_rules.h"

namespace varonel {

namespace {

// Compares all four components exactly, with no tolerance, so a row passes only when it carries a
// palette colour's very values.
bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Turns a colour into its palette name so that a failing expectation prints a word; the checks run
// in order, so the first equal entry wins, and any colour outside these five reads as "other".
const char* colourName(const ImVec4& c) {
    if (same(c, colGood)) return "good";
    if (same(c, colBad)) return "bad";
    if (same(c, colWarn)) return "warn";
    if (same(c, colDim)) return "dim";
    if (same(c, colText)) return "text";
    return "other";
}

// The baseline that every row reads as settled: an X-Plane root with its trailing slash, the
// plugin present at 1.0.0 and the map loaded at revision r7. Each test changes only the fields it
// probes.
PanelCopy installed() {
    PanelCopy c;
    c.XPlaneRoot = "/sim/X-Plane 12/";
    c.pluginPresent = true;
    c.pluginVersion = "1.0.0";
    c.dbLoaded = true;
    c.dbRevision = "r7";
    return c;
}

}  // namespace

TEST(PanelRows, PluginRowOffersANewerPublishedVersion) {
    struct Case {
        bool present;
        std::string version;
        bool known;
        std::string published;
        const char* dot;
        const char* text;
        const char* note;
    } cases[] = {
        {true, "1.0.0", false, "", "good", "Varonel 1.0.0", ""},  // no answer yet
        {true, "1.0.0", true, "1.0.0", "good", "Varonel 1.0.0", ""},
        {true, "1.0.0", true, "1.1.0", "warn", "Varonel 1.0.0", "-> 1.1.0 available"},
        {true, "", true, "1.0.0", "warn", "Varonel installed (version unknown)", "-> 1.0.0 available"},
        {false, "", false, "", "bad", "Varonel is not installed", ""},
        {false, "", true, "1.0.0", "bad", "Varonel is not installed", "-> 1.0.0 available"},
    };
    for (const Case& k : cases) {
        PanelCopy c = installed();
        c.pluginPresent = k.present;
        c.pluginVersion = k.version;
        c.publishedPluginKnown = k.known;
        c.publishedPluginVersion = k.published;
        StatusLine line = pluginLine(c);
        // The text and the published version go into the message so that a failure names its case.
        EXPECT_STREQ(colourName(line.dot), k.dot) << k.text << " / " << k.published;
        EXPECT_EQ(line.text, k.text);
        EXPECT_EQ(line.note, k.note);
        // A note's colour is checked only when a note is shown.
        if (!line.note.empty()) {
            EXPECT_STREQ(colourName(line.noteColour), "warn");
        }
    }
}

// Each row is read from a default-constructed PanelCopy and from the baseline, and the pair pins
// both its words and its dot colour.
TEST(PanelRows, EachRowShowsItsStateInWordsAndColour) {
    PanelCopy none;
    EXPECT_EQ(xplaneLine(none).text, "not found");
    EXPECT_STREQ(colourName(xplaneLine(none).dot), "bad");
    EXPECT_STREQ(colourName(xplaneLine(installed()).dot), "good");
    EXPECT_EQ(xplaneLine(installed()).text, "/sim/X-Plane 12/");

    EXPECT_EQ(serverLine(none).text, "not connected");
    EXPECT_STREQ(colourName(serverLine(none).dot), "bad");
    EXPECT_EQ(serverLine(installed()).text, "connected");
    EXPECT_STREQ(colourName(serverLine(installed()).dot), "good");

    PanelCopy running = installed();
    running.xplaneRunning = true;
    EXPECT_EQ(simLine(running).text, "X-Plane is running - scenery is locked");
    EXPECT_STREQ(colourName(simLine(running).dot), "bad");
    EXPECT_STREQ(colourName(simLine(installed()).dot), "good");

    // With no suppression recorded, the scenery row is amber, not red.
    EXPECT_EQ(sceneryLine(none).text, "Original - lights not suppressed");
    EXPECT_STREQ(colourName(sceneryLine(none).dot), "warn");
    PanelCopy cut = installed();
    // The aggregate gives suppressed, 12 airports and 3 files, which reappear in the row's text,
    // then the manifest revision and the last field. The "+..." suffix on r7 still matches the
    // loaded r7, so no note is shown.
    cut.suppression = {true, 12, 3, "r7+0123456789ab", "launcher"};
    EXPECT_EQ(sceneryLine(cut).text, "Varonel modified - lights suppressed (12 airports in 3 file(s))");
    EXPECT_STREQ(colourName(sceneryLine(cut).dot), "good");
    EXPECT_EQ(sceneryLine(cut).note, "");
    // A manifest cut at r6 while r7 is loaded earns the amber older-map note.
    cut.suppression.mapRevision = "r6";
    EXPECT_EQ(sceneryLine(cut).note, "from an older map");
    EXPECT_STREQ(colourName(sceneryLine(cut).noteColour), "warn");

    // A pass stopped dead: amber whatever the manifest still counts, and
    // Restore originals is there to press.
    for (bool suppressed : {true, false}) {
        // passUnfinished wins over the suppressed flag: both values give the same amber text and
        // colours. Restore originals stays pressable even when suppressed is false, which the
        // button table below would otherwise close.
        PanelCopy unfinished = installed();
        unfinished.suppression.suppressed = suppressed;
        unfinished.passUnfinished = true;
        EXPECT_EQ(sceneryLine(unfinished).text, "the last Update & Suppress did not finish - press Restore originals");
        EXPECT_STREQ(colourName(sceneryLine(unfinished).dot), "warn");
        EXPECT_STREQ(colourName(sceneryLine(unfinished).textColour), "warn");
        EXPECT_TRUE(buttonStates(unfinished).restoreOriginals);
    }
}

// The bridge dot is dim when xPilot is not found, green when the bridge is present and current,
// and amber otherwise. The note shows the target path when the bridge is current and the xPilot
// version when a different build sits there.
TEST(PanelRows, BridgeRowFollowsWhatXPilotHas) {
    struct Case {
        bool found, present, current;
        std::string version;
        const char* dot;
        const char* text;
        const char* note;
        const char* button;
    } cases[] = {
        {false, false, false, "", "dim", "xPilot: not detected", "", nullptr},
        {true, true, true, "2.0", "good", "xPilot bridge: installed", "/x/Plugins/VaronelXPilotBridge.dll", nullptr},
        {true, true, false, "2.0", "warn", "xPilot bridge: a different build is installed", "xPilot 2.0",
         "Update bridge"},
        {true, false, false, "", "warn", "xPilot bridge: not installed", "", "Install bridge"},
    };
    for (const Case& k : cases) {
        PanelCopy c = installed();
        c.bridge.xpilotFound = k.found;
        c.bridge.bridgePresent = k.present;
        c.bridge.bridgeCurrent = k.current;
        c.bridge.xpilotVersion = k.version;
        // A fixed target gives the installed case a known note to compare against.
        c.bridge.bridgeTarget = "/x/Plugins/VaronelXPilotBridge.dll";
        StatusLine line = bridgeLine(c);
        EXPECT_STREQ(colourName(line.dot), k.dot) << k.text;
        EXPECT_EQ(line.text, k.text);
        EXPECT_EQ(line.note, k.note);
        // Labels are checked only in the two amber cases, where the row offers an action.
        if (k.button) {
            EXPECT_STREQ(bridgeButtonLabel(c.bridge), k.button);
        }
    }
    // With nothing found, the row's text is dim as well as its dot.
    EXPECT_STREQ(colourName(bridgeLine(PanelCopy()).textColour), "dim");
}

// The manifest revision is cut at its "+" and the rest is compared for equality with the loaded
// revision. So "r6" and "r6+..." count as older, and so does "r70", because any mismatch counts,
// not only a lower number. A revision that is not loaded, a map that is not loaded or an empty
// manifest revision each give false.
TEST(PanelRows, OlderMapNoteComparesOnlyTheMapPartOfTheManifestRevision) {
    struct Case {
        bool dbLoaded;
        std::string db, manifest;
        bool older;
    } cases[] = {
        {true, "r7", "r7", false},  {true, "r7", "r7+0123456789ab", false},
        {true, "r7", "r6", true},   {true, "r7", "r6+0123456789ab", true},
        {true, "r7", "r70", true},  {true, "", "r6", false},  // no revision loaded: nothing to compare
        {false, "r7", "r6", false},                           // the loaded map is not to be used
        {true, "r7", "", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(cutFromOlderMap(k.dbLoaded, k.db, k.manifest), k.older) << k.db << " vs " << k.manifest;
}

// In the table, a running task closes every button. X-Plane running closes Launch, Update &
// Suppress, Restore originals and the plugin button, but leaves Browse, the bridge, the old copies
// and the pack choices open. Without a root, Launch and Update & Suppress close; without the
// plugin, only Launch closes. Restore follows the suppressed flag, and the plugin button needs a
// published version.
TEST(PanelButtons, TaskButtonsWaitWhileATaskOrXPlaneRuns) {
    struct Case {
        const char* situation;
        bool busy, running, rootKnown, plugin, suppressed, published;
        bool launch, suppress, restore, pluginButton, browse, bridge, oldCopies, packs;
    } cases[] = {
        {"idle, all set", false, false, true, true, true, true, true, true, true, true, true, true, true, true},
        {"a task runs", true, false, true, true, true, true, false, false, false, false, false, false, false, false},
        {"X-Plane runs", false, true, true, true, true, true, false, false, false, false, true, true, true, true},
        {"no X-Plane folder", false, false, false, true, false, false, false, false, false, false, true, true, true,
         true},
        {"no plugin", false, false, true, false, true, true, false, true, true, true, true, true, true, true},
        {"no version answer", false, false, true, true, false, false, true, true, false, false, true, true, true, true},
    };
    for (const Case& k : cases) {
        PanelCopy c = installed();
        c.taskBusy = k.busy;
        c.xplaneRunning = k.running;
        // Clearing the root is how a case says that no X-Plane folder was found.
        if (!k.rootKnown) c.XPlaneRoot.clear();
        c.pluginPresent = k.plugin;
        c.suppression.suppressed = k.suppressed;
        c.publishedPluginKnown = k.published;
        ButtonStates s = buttonStates(c);
        EXPECT_EQ(s.launch, k.launch) << k.situation;
        EXPECT_EQ(s.updateAndSuppress, k.suppress) << k.situation;
        EXPECT_EQ(s.restoreOriginals, k.restore) << k.situation;
        EXPECT_EQ(s.plugin, k.pluginButton) << k.situation;
        EXPECT_EQ(s.browse, k.browse) << k.situation;
        EXPECT_EQ(s.bridge, k.bridge) << k.situation;
        EXPECT_EQ(s.deleteOldCopies, k.oldCopies) << k.situation;
        EXPECT_EQ(s.packChoices, k.packs) << k.situation;
        EXPECT_EQ(s.showAllOrHide, k.packs) << k.situation;
        // In every case, Restart now follows the busy flag alone.
        EXPECT_EQ(s.restartNow, !k.busy) << k.situation;
    }
}

// The first character decides the colour. "!" is red even on its own, a leading space is dim, and
// anything else, including the empty line and a leading tab, is plain text.
TEST(PanelLog, LinesAreColouredByTheirFirstCharacter) {
    struct Case {
        std::string line;
        const char* colour;
    } cases[] = {
        {"!! the server did not answer", "bad"},
        {"!", "bad"},
        {"   restored  a/apt.dat", "dim"},
        {"X-Plane: /sim/", "text"},
        {"", "text"},
        {"\tindented by a tab", "text"},
    };
    for (const Case& k : cases) EXPECT_STREQ(colourName(logLineColour(k.line)), k.colour) << "[" << k.line << "]";
}

// The expected numbers fit a bar in which the file being worked on counts by its bytes: (2 - 1 +
// 50/100) / 4 = 0.375, and 4 of 4 with all bytes done gives 1. With no byte total the file count
// alone gives 3/6 = 0.5, and with no file total the bytes give 25/100. With neither total the
// fraction is -1, for cannot tell, and the text shows "n of m" only when a file total exists.
TEST(PanelProgress, BarFillsByFilesAndBytesAndSaysWhenItCannotTell) {
    struct Case {
        TaskProgress p;
        float fraction;
        const char* text;
    } cases[] = {
        {{"cutting", 2, 4, 50, 100}, 0.375f, "cutting 2 of 4"}, {{"cutting", 4, 4, 100, 100}, 1.0f, "cutting 4 of 4"},
        {{"restoring", 3, 6, 0, 0}, 0.5f, "restoring 3 of 6"},  {{"downloading", 0, 0, 25, 100}, 0.25f, "downloading"},
        {{"fetching", 0, 0, 0, 0}, -1.0f, "fetching"},          {{"", 0, 0, 0, 0}, -1.0f, ""},
    };
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(progressFraction(k.p), k.fraction) << k.text;
        EXPECT_EQ(progressText(k.p), k.text);
    }
    // The busy label is the task's label followed by an ellipsis.
    EXPECT_EQ(busyLabel("suppressing"), "suppressing...");
}

// A work-area height from 321 up to 1093 is used as it stands, and anything taller is capped at
// 1093. At 320 and below, 0 included, the height falls back to 1093, so a tiny reported work area
// is not taken at its word.
TEST(WindowSize, FirstHeightFollowsTheWorkAreaWithinItsLimits) {
    struct Case {
        int workArea, height;
    } cases[] = {{1040, 1040}, {1200, 1093}, {321, 321}, {1092, 1092}, {320, 1093}, {1093, 1093}, {0, 1093}};
    for (const Case& k : cases) EXPECT_EQ(initialWindowHeight(k.workArea), k.height) << k.workArea;
}

TEST(WindowSize, GrowingNeverShrinksNorLeavesTheWorkArea) {
    // Client area at y 130 under a 30 px title bar; the work area is 0..1040.
    GrowthInput base;
    base.clientHeight = 700;
    base.clientTop = 130;
    base.frameTop = 30;
    base.haveWorkArea = true;
    base.workHeight = 1040;
    // Worked through: 130 + 800 = 930 fits inside 1040, so the top stays. 130 + 1001 passes 1040,
    // so the top moves up to 1040 - 1001 = 39. 1500 cannot fit at all, so the client top stops at
    // 30, the title bar's height, and the height is capped at 1040 - 30 = 1010. A request at or
    // below the current 700 gives no growth.
    struct Case {
        const char* situation;
        int requested;
        bool grow;
        int top, height;
    } cases[] = {
        {"already tall enough", 700, false, 0, 0},
        {"asks for less", 500, false, 0, 0},
        {"fits where it is", 800, true, 130, 800},
        {"would pass the bottom: moves up", 1001, true, 39, 1001},
        {"taller than the work area: capped", 1500, true, 30, 1010},
    };
    for (const Case& k : cases) {
        GrowthInput in = base;
        in.requestedHeight = k.requested;
        GrowthPlan plan = planGrowth(in);
        EXPECT_EQ(plan.grow, k.grow) << k.situation;
        // Top and height are compared only for plans that grow.
        if (!k.grow) continue;
        EXPECT_EQ(plan.clientTop, k.top) << k.situation;
        EXPECT_EQ(plan.clientHeight, k.height) << k.situation;
    }
}

}  // namespace varonel
