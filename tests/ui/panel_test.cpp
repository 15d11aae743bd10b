// The panel as a pilot uses it, without a window: Dear ImGui runs frames with
// no backend, the mouse is moved and pressed through its input fields, and
// the panel's probe tells what was drawn where, in which colour, enabled or not.
#include <gtest/gtest.h>

#include <mutex>

#include "actions/preview_action.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "install/status_refresh.h"
#include "net/server_state.h"
#include "packs/match_rules.h"
#include "packs/pack_state.h"
#include "tests/support/pack_record.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "ui/folder_dialog.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/panel_probe.h"
#include "ui/style.h"

namespace varonel {

namespace {

// Compares all four components exactly, so a drawn colour must equal the palette value itself.
bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Clears, under stateMutex, the globals the panel reads, so that one test's root, log, packs and
// server answers never reach the next. Both options start switched on, which the options test
// relies on. taskBusy, taskCancellable and cancelRequested are left as they are, so tests that set
// them clear them themselves.
void resetSharedState() {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.installation.xplaneRoot.clear();
    appState.installation.pluginFolder.clear();
    appState.logLines.clear();
    appState.taskLabel.clear();
    appState.progress = TaskProgress();
    appState.searchedPlaces.clear();
    appState.suppressOnLaunch = true;
    appState.restoreOnQuit = true;
    statusState = StatusState();
    serverState = ServerState();
    packState = PackState();
}

// A panel in a 900 by 1000 display, with a temporary X-Plane folder and user
// data folder.
struct PanelTest : ::testing::Test {
    // One temporary folder serves as the X-Plane root, the plugin folder's parent and the user
    // data folder.
    TempFolder temp;
    // Points LOCALAPPDATA into the temporary folder, which is where the options test later finds
    // restore-on-quit.txt.
    ScopedEnv env;
    // Filled by the panel through panelProbe as it draws, one entry per item.
    std::vector<SeenItem> seen;

    // Shared state is set before the ImGui context exists. The root keeps a trailing slash, as the
    // root row shows it.
    PanelTest() {
        env.set("LOCALAPPDATA", temp / "data");
        resetSharedState();
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.installation.xplaneRoot = temp.path() + "/";
            appState.installation.pluginFolder = temp / "Resources/plugins/Varonel";
            appState.server = {"127.0.0.1", 1};
            statusState.pluginPresent = true;
            statusState.pluginVersion = "1.0.0";
        }
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without an ini file, ImGui neither reads nor writes window positions, so one run cannot
        // shape the next.
        io.IniFilename = nullptr;
        applyStyle(ImGui::GetStyle());
        // With no backend, the test itself has to build the font atlas and set a display size and
        // a time step before NewFrame can run.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.DisplaySize = ImVec2(900, 1000);
        io.DeltaTime = 1.0f / 60;
        // The probe is attached last and detached first in the destructor, so it only points at
        // seen while the test lives.
        panelProbe = &seen;
    }
    ~PanelTest() override {
        panelProbe = nullptr;
        ImGui::DestroyContext();
        // Lets any task started by a click finish before the shared state is reset under it.
        // taskBusy is then cleared because several tests set it by hand with no task behind it.
        waitUntilIdle(30000);
        appState.taskBusy = false;
        resetSharedState();
    }

    void frame() {
        // Clearing first leaves only this frame's items in seen, so a lookup never finds a stale
        // position.
        seen.clear();
        ImGui::NewFrame();
        draw(nullptr);
        ImGui::Render();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Returns the first item with exactly this text; later items with the same text are not
    // reached.
    const SeenItem* find(const std::string& text) const {
        for (const SeenItem& item : seen)
            if (item.text == text) return &item;
        return nullptr;
    }
    const SeenItem& item(const std::string& text) const {
        const SeenItem* found = find(text);
        // An item that was not drawn throws, which fails the test with the text it looked for.
        if (!found) throw std::runtime_error("not drawn: " + text);
        return *found;
    }
    // The status dot drawn just before a text.
    ImVec4 dotBefore(const std::string& text) const {
        // The probe records each status dot as an item named "dot", so a row's dot is the entry
        // just before its text.
        for (size_t i = 1; i < seen.size(); ++i)
            if (seen[i].text == text && seen[i - 1].text == "dot") return seen[i - 1].colour;
        throw std::runtime_error("no dot before: " + text);
    }
    bool enabled(const std::string& text) const { return item(text).enabled; }

    // Moves the mouse onto the item, presses and releases it.
    void click(const std::string& text) {
        // Copied, because the frames below clear seen and would leave a reference dangling.
        const SeenItem target = item(text);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((target.min.x + target.max.x) / 2, (target.min.y + target.max.y) / 2);
        // One frame to hover, one to press and one to release: an ImGui button reports its press
        // on the release frame, after the mouse was over it.
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
};

}  // namespace

TEST_F(PanelTest, WithoutAnXPlaneFolderTheRowIsRedAndTheSceneryButtonsWait) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        // Gives the "Where Varonel looked" list something to show.
        appState.searchedPlaces = {"/opt/steam/X-Plane 12/", "/home/pilot/X-Plane 12/"};
        statusState.pluginPresent = false;
    }
    // Items are read from the second frame's probe.
    frames(2);
    EXPECT_TRUE(same(dotBefore("not found"), colBad));
    EXPECT_NE(find("Where Varonel looked"), nullptr);
    EXPECT_FALSE(enabled("Launch X-Plane"));
    EXPECT_FALSE(enabled("Update & Suppress"));  // a press found no apt.dat under an empty path
    EXPECT_FALSE(enabled("Restore originals"));
    EXPECT_TRUE(enabled("Browse..."));
    EXPECT_TRUE(same(dotBefore("Varonel is not installed"), colBad));
    // The plugin row offers Install even though no published version is known.
    EXPECT_NE(find("Install"), nullptr);
}

TEST_F(PanelTest, WhileATaskRunsEveryTaskButtonWaitsAndTheBusyLabelShows) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState.suppression.suppressed = true;
        statusState.outdatedCopyList = {"/sim/Custom Scenery/A/Earth nav data/apt.dat"};
        statusState.bridge.xpilotFound = true;
        serverState.publishedPluginKnown = true;
        serverState.publishedPlugin.version = "2.0.0";
        appState.taskLabel = "suppressing";
        appState.progress = {"cutting", 2, 5, 10, 100};
        packState.packs = {packRecord("KSEA Demo Area", "KSEA", {"One", "Two"})};
    }
    appState.taskBusy = true;
    frames(2);
    // Browse, the bridge and the old copies wait as well, unlike while X-Plane runs.
    for (const char* button : {"Launch X-Plane", "Update & Suppress", "Restore originals", "Browse...", "Update",
                               "Install bridge", "Delete the old copies", "Do not suppress"})
        EXPECT_FALSE(enabled(button)) << button;
    // The pack's map combo waits too, while the options further down stay open.
    EXPECT_FALSE(item("KSEA combo: Pick the map").enabled);
    // The busy label takes the amber warning colour.
    EXPECT_TRUE(same(item("suppressing...").colour, colWarn));
    // The bar sits on the buttons' line, to the window's edge; the busy label
    // heads the log, clear of the bar's text.
    const SeenItem& bar = item("progress: cutting 2 of 5");
    // The bar sits to the right of the busy label, overlaps Update & Suppress vertically and
    // reaches past 850 in the 900 px display.
    EXPECT_GT(bar.min.x, item("suppressing...").max.x);
    EXPECT_LT(bar.min.y, item("Update & Suppress").max.y);
    EXPECT_GT(bar.max.y, item("Update & Suppress").min.y);
    EXPECT_GT(bar.max.x, 850);
    // The options are not tasks: they stay open.
    EXPECT_TRUE(enabled("Suppress scenery lights"));

    // A press on a disabled button starts nothing.
    const size_t lines = logSnapshot().size();
    // With the task gone but X-Plane running, Restore originals stays disabled for that reason
    // alone.
    appState.taskBusy = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState.xplaneRunning = true;
    }
    frames(2);
    click("Restore originals");
    // Neither a task nor a log line followed the press.
    EXPECT_FALSE(appState.taskBusy);
    EXPECT_EQ(logSnapshot().size(), lines);
}

TEST_F(PanelTest, WhileATaskThatCanStopRunsCancelAsksItToStopAtItsNextSafePoint) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskLabel = "restoring";
        appState.progress = {"restoring", 0, 0, 0, 0};
    }
    appState.taskBusy = true;
    frames(2);
    // A task without taskCancellable set draws no Cancel at all.
    EXPECT_EQ(find("Cancel"), nullptr) << "a restore runs to its end";

    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskLabel = "suppressing";
        appState.progress = {"cutting", 2, 5, 10, 100};
        appState.taskCancellable = true;
    }
    frames(2);
    // Cancel must be pressable before it is pressed below.
    ASSERT_TRUE(enabled("Cancel"));
    // On the buttons' line, after the bar, inside the window.
    const SeenItem& bar = item("progress: cutting 2 of 5");
    EXPECT_GT(item("Cancel").min.x, bar.max.x);
    EXPECT_LT(item("Cancel").min.y, item("Update & Suppress").max.y);
    // Cancel ends inside the 900 px display.
    EXPECT_LE(item("Cancel").max.x, 900);

    click("Cancel");
    // The press only raises cancelRequested; stopping is left to the task.
    EXPECT_TRUE(appState.cancelRequested);
    frame();
    // Once cancelRequested is set, Cancel is drawn disabled.
    EXPECT_FALSE(enabled("Cancel")) << "pressed once is enough";
    // These flags are cleared here because the fixture's reset does not touch them.
    appState.taskBusy = false;
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.taskCancellable = false;
    appState.cancelRequested = false;
}

TEST_F(PanelTest, WhileXPlaneRunsOnlyTheSceneryButtonsWait) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState.xplaneRunning = true;
        statusState.suppression.suppressed = true;
        statusState.outdatedCopyList = {"/sim/Custom Scenery/A/Earth nav data/apt.dat"};
        statusState.bridge.xpilotFound = true;
        statusState.bridge.bridgePresent = true;
        serverState.publishedPluginKnown = true;
        serverState.publishedPlugin.version = "2.0.0";
    }
    frames(2);
    EXPECT_TRUE(same(dotBefore("X-Plane is running - scenery is locked"), colBad));
    // Only the scenery and plugin buttons wait; the three below keep working while X-Plane runs.
    for (const char* button : {"Launch X-Plane", "Update & Suppress", "Restore originals", "Update"})
        EXPECT_FALSE(enabled(button)) << button;
    for (const char* button : {"Browse...", "Update bridge", "Delete the old copies"})
        EXPECT_TRUE(enabled(button)) << button;
    // The plugin dot turns amber because 2.0.0 is published over the installed 1.0.0.
    EXPECT_TRUE(same(dotBefore("Varonel 1.0.0"), colWarn));
    EXPECT_TRUE(same(item("-> 2.0.0 available").colour, colWarn));
    // Each outdated copy is listed, indented by three spaces, as its apt.dat path with
    // ".varonel-orig" appended.
    EXPECT_NE(find("   /sim/Custom Scenery/A/Earth nav data/apt.dat.varonel-orig"), nullptr);
}

TEST_F(PanelTest, PressingDeleteTheOldCopiesRunsThatTask) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // The copy lies inside the temporary root, so the task works on a real path.
        statusState.outdatedCopyList = {temp / "Custom Scenery/A/Earth nav data/apt.dat"};
    }
    frames(2);
    click("Delete the old copies");
    // The test stops here unless the task finished within the limit.
    ASSERT_TRUE(waitUntilIdle(30000));
    std::vector<std::string> log = logSnapshot();
    ASSERT_FALSE(log.empty());
    // rfind at position 0 checks that the last line starts with "Removed ".
    EXPECT_EQ(log.back().rfind("Removed ", 0), 0u) << log.back();
}

TEST_F(PanelTest, APickAndADoNotSuppressChangeTheListInTheNextFrame) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.packs = {packRecord("KSEA Demo Area", "KSEA", {"One", "Two", "Three"})};
        packState.showAllPacks = true;
    }
    frames(2);
    // With three maps offered and none picked, KSEA counts as a pack that needs a pick.
    EXPECT_TRUE(same(dotBefore("1 scenery pack(s) need a map picked."), colWarn));
    click("KSEA combo: Pick the map");
    // One frame lets the opened combo draw its choices before one is clicked.
    frame();
    click("KSEA map: Two");
    frames(2);
    EXPECT_TRUE(same(dotBefore("Picked. Press Update & Suppress."), colGood));
    EXPECT_NE(find("KSEA combo: Two"), nullptr);
    EXPECT_EQ(find("1 scenery pack(s) need a map picked."), nullptr);
    // The pick is written at once to publishers.json under the plugin folder.
    EXPECT_NE(slurp(temp / "Resources/plugins/Varonel/resources/publishers.json").find("\"Two\""), std::string::npos);

    click("Do not suppress");
    frames(2);
    // After "Do not suppress" the row dims, its combo closes and the summary counts the pack as
    // not suppressed, while the earlier "Picked" line stays.
    EXPECT_TRUE(same(item("KSEA").colour, colDim));
    EXPECT_FALSE(item("KSEA combo: Two").enabled);
    EXPECT_NE(find("1 scenery pack(s) not suppressed."), nullptr);
    EXPECT_NE(find("Picked. Press Update & Suppress."), nullptr);
    // The log's last line names the pack.
    EXPECT_EQ(logSnapshot().back(), "KSEA: not suppressed.");
}

TEST_F(PanelTest, TheListOffersThePreviewOnItsHeadingLine) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.packs = {packRecord("KSEA Demo Area", "KSEA", {"One", "Two"})};
        packState.showAllPacks = true;
    }
    frames(2);
    // ImGui shows only the text before "##", and the suffix keeps the button's id apart; the probe
    // records the whole label.
    const std::string button = std::string(PREVIEW_WINDOW_TITLE) + "##packs";
    ASSERT_TRUE(enabled(button));
    const float top = item("Custom Sceneries").min.y;
    const float bottom = item("Custom Sceneries").max.y;
    // Within 4 px of the heading's top and bottom, so the button sits on the heading's line.
    EXPECT_LE(item(button).min.y, top + 4) << "on the heading's line";
    EXPECT_GE(item(button).max.y, bottom - 4);
    // The list's top is taken before the press, to compare once the preview is closed again.
    const float listBefore = item("KSEA").min.y;
    click(button);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_TRUE(previewState.open) << "the preview opens from the list";
    }
    // Whatever the opened preview started runs out before the preview is closed.
    ASSERT_TRUE(waitUntilIdle(30000));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        previewState.open = false;
    }
    frames(2);
    EXPECT_EQ(item("KSEA").min.y, listBefore) << "the button does not move the list";
}

TEST_F(PanelTest, HideLeavesOnlyThePacksThatNeedAPickAndShowAllBringsTheRestBack) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.packs = {packRecord("Aerosoft - LOWI Mountain", "LOWI", {"Aerosoft"}),
                           packRecord("KSEA Demo Area", "KSEA", {"One", "Two"})};
        packState.showAllPacks = true;
    }
    frames(2);
    // The pack that waits for a pick is listed first.
    ASSERT_NE(find("KSEA"), nullptr);
    ASSERT_NE(find("LOWI"), nullptr);
    // KSEA offers two maps and waits for a pick, so it comes before LOWI, whose only map matched.
    EXPECT_LT(item("KSEA").min.y, item("LOWI").min.y);
    EXPECT_NE(find("1 scenery pack(s) matched to their own map."), nullptr);

    // Hide keeps only the pack that still needs a pick.
    click("Hide");
    frames(2);
    EXPECT_EQ(find("LOWI"), nullptr);
    EXPECT_NE(find("KSEA"), nullptr);
    click("Show all");
    frames(2);
    EXPECT_NE(find("LOWI"), nullptr);
    // After Show all, the toggle reads Hide again.
    EXPECT_NE(find("Hide"), nullptr);
}

TEST_F(PanelTest, AListThatDoesNotFitAsksTheWindowToGrow) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        for (int i = 0; i < 8; ++i)
            packState.packs.push_back(packRecord("Pack " + std::to_string(i), "K00" + std::to_string(i), {"A", "B"}));
        // Eight packs with two maps each, plus five log lines, want more height than a 500 px
        // display gives.
        appState.logLines.assign(5, "a line");
    }
    ImGui::GetIO().DisplaySize = ImVec2(900, 500);
    // requestedClientHeight is a global; zeroing it before each pair of frames shows what those
    // frames asked for.
    requestedClientHeight = 0;
    frames(2);
    EXPECT_GT(requestedClientHeight, 500);
    requestedClientHeight = 0;
    ImGui::GetIO().DisplaySize = ImVec2(900, 1000);
    frames(2);
    // At 1000 px everything fits and no growth is asked for.
    EXPECT_EQ(requestedClientHeight, 0);
}

TEST_F(PanelTest, TheLogIsColouredByFirstCharacterAndCopiesWhole) {
    const std::vector<std::string> lines = {"X-Plane: /sim/", "!! the server did not answer", "   a detail", "!", ""};
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines = lines;
    }
    frames(2);
    EXPECT_TRUE(same(item("X-Plane: /sim/").colour, colText));
    EXPECT_TRUE(same(item("!! the server did not answer").colour, colBad));
    EXPECT_TRUE(same(item("   a detail").colour, colDim));
    // A lone "!" is red, by the same first-character rule.
    EXPECT_TRUE(same(item("!").colour, colBad));
    click("Copy the log");
    // The copy puts a newline after each line, so the empty last line still ends in one.
    EXPECT_STREQ(ImGui::GetClipboardText(), "X-Plane: /sim/\n!! the server did not answer\n   a detail\n!\n\n");
}

TEST_F(PanelTest, RestoreOnQuitIsStoredAndSuppressOnLaunchIsNot) {
    frames(2);
    // Both options start switched on, so one click each turns them off.
    click("Restore original scenery lights on X-Plane quit");
    click("Suppress scenery lights");
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_FALSE(appState.restoreOnQuit);
        EXPECT_FALSE(appState.suppressOnLaunch);
    }
    // Only restore-on-quit is written to the data folder, as "0".
    EXPECT_EQ(slurp(temp / "data/Varonel/restore-on-quit.txt"), "0");
}

#ifndef _WIN32  // Windows' own folder picker is always there
TEST_F(PanelTest, WithoutADialogProgramBrowseAsksForTheFolderAsText) {
    // Gives the other folder a Resources/version.txt, so that it can be taken as an X-Plane
    // folder.
    TempFolder other;
    other.write("Resources/version.txt", "12.1.0\n");
    ScopedEnv path;
    // PATH points at a folder with no programs, so no dialog program is found and Browse falls
    // back to a typed field.
    path.set("PATH", temp / "no-programs-here");
    frames(2);
    EXPECT_EQ(find("Use this folder"), nullptr);
    click("Browse...");
    frames(2);
    ASSERT_NE(find("Use this folder"), nullptr);
    EXPECT_FALSE(enabled("Use this folder"));  // nothing typed yet

    // The field has the keyboard as it opens: the path is typed straight in.
    const std::string typed = other.path();
    // The characters go straight into the field, which took the keyboard when it opened.
    ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
    frames(2);
    click("Use this folder");
    ASSERT_TRUE(waitUntilIdle(30000));  // the new folder's packs are matched
    frames(2);
    EXPECT_EQ(find("Use this folder"), nullptr);
    // The root row now shows the resolved typed path with a trailing slash.
    EXPECT_NE(find(resolvedPath(typed) + "/"), nullptr);
}
#endif

TEST_F(PanelTest, ThePluginButtonStartsTheInstallTaskWhenAPluginIsPublished) {
    frames(2);
    // "Update" is not drawn until a published version is known.
    EXPECT_EQ(find("Update"), nullptr) << "nothing newer is known yet";
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState.publishedPluginKnown = true;
        // A published version whose other fields are empty; the install task refuses it, as the
        // log shows.
        serverState.publishedPlugin = {"2.0.0", "", ""};
    }
    frames(2);
    ASSERT_TRUE(enabled("Update"));
    click("Update");
    ASSERT_TRUE(waitUntilIdle(30000));
    // The task ran and refused the unsigned package with its own words.
    EXPECT_EQ(logSnapshot().back(), "!! the published plugin package is not signed - refusing it");
    std::lock_guard<std::mutex> lock(stateMutex);
    // The refused install is recorded as a failed result.
    EXPECT_FALSE(appState.lastResult.ok);
}

TEST_F(PanelTest, AfterALauncherUpdateTheHeaderOffersRestartNowUnlessATaskRuns) {
    frames(2);
    EXPECT_EQ(find("Restart now"), nullptr);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState.launcherUpdated = true;
    }
    frames(2);
    // "- updated" marks the header in amber.
    EXPECT_TRUE(same(item("- updated").colour, colWarn));
    EXPECT_TRUE(enabled("Restart now"));
    appState.taskBusy = true;
    frames(2);
    // Restart now waits while a task runs.
    EXPECT_FALSE(enabled("Restart now"));
    appState.taskBusy = false;
}

TEST_F(PanelTest, NothingMovesUnderThePointerWhenAStatusOrAPickChanges) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Two rows whose map texts differ in length.
        packState.packs = {packRecord("KSEA Demo Area", "KSEA", {"One", "Two"}), packRecord("Plain Field", "KPLN", {})};
        // The second pack has no add-on map, so its map text differs in length from the first
        // row's.
        packState.packs[1].matchStatus = MatchStatus::NO_ADDON_MAP;
        packState.showAllPacks = true;
    }
    frames(2);
    const float simRow = item("Sim").min.y;
    const float column = item("Do not suppress").min.x;
    // Every row's "Do not suppress" sits at the same x, whatever its map text.
    for (const SeenItem& box : seen) {
        if (box.text == "Do not suppress") {
            EXPECT_FLOAT_EQ(box.min.x, column) << "one column for every row";
        }
    }
    // Copied, because the frames below clear seen.
    const SeenItem before = item("Do not suppress");

    // The plugin row gains its Install button: the rows below stay put.
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState.pluginPresent = false;
        serverState.publishedPluginKnown = true;
        serverState.publishedPlugin = {"2.0.0", "", ""};
    }
    frames(2);
    ASSERT_NE(find("Install"), nullptr);
    // The plugin row gaining a button leaves the Sim row at the same y.
    EXPECT_FLOAT_EQ(item("Sim").min.y, simRow);

    // A pick brings "Picked. Press Update & Suppress.": the list stays put.
    click("KSEA combo: Pick the map");
    frame();
    click("KSEA map: Two");
    frames(2);
    ASSERT_NE(find("Picked. Press Update & Suppress."), nullptr);
    // The "Picked" line appears without moving the first "Do not suppress".
    EXPECT_FLOAT_EQ(item("Do not suppress").min.y, before.min.y);
    EXPECT_FLOAT_EQ(item("Do not suppress").min.x, before.min.x);
}

#ifndef _WIN32  // Windows' own folder picker is always there
TEST_F(PanelTest, TheTypedFolderTakesTheKeyboardEnterUsesItAndEscapeClosesIt) {
    TempFolder other;
    other.write("Resources/version.txt", "12.1.0\n");
    ScopedEnv path;
    path.set("PATH", temp / "no-programs-here");
    ImGuiIO& io = ImGui::GetIO();
    // Each key is mapped to its own index, so KeysDown is indexed by the ImGuiKey value itself.
    io.KeyMap[ImGuiKey_Enter] = ImGuiKey_Enter;
    io.KeyMap[ImGuiKey_Escape] = ImGuiKey_Escape;
    // A press holds the key down for one frame, then lets two frames run after the release.
    const auto press = [&](ImGuiKey key) {
        io.KeysDown[key] = true;
        frame();
        io.KeysDown[key] = false;
        frames(2);
    };
    frames(2);
    click("Browse...");
    frames(2);
    ASSERT_NE(find("typed folder"), nullptr);
    // Escape closes the typed field without using it.
    press(ImGuiKey_Escape);
    EXPECT_EQ(find("typed folder"), nullptr);

    click("Browse...");
    frames(2);
    io.AddInputCharactersUTF8(other.path().c_str());
    frames(2);
    // Enter uses the typed folder, as Use this folder does.
    press(ImGuiKey_Enter);
    ASSERT_TRUE(waitUntilIdle(30000));  // the new folder's packs are matched
    frames(2);
    EXPECT_EQ(find("typed folder"), nullptr);
    EXPECT_NE(find(resolvedPath(other.path()) + "/"), nullptr);
}
#endif

}  // namespace varonel
