// The Windows window driven as the system drives it: minimising, the tray
// icon's clicks, and the pilot's clicks on the panel's buttons. Under Wine on
// the session's display; this test program carries no icon resource, so the
// window opens without a tray icon until a test adds one.
#ifdef _WIN32
#define NOGDI  // its Polyline would hide the light engine's
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/app_state.h"
#include "tests/actions/actions_world.h"
#include "ui/folder_dialog.h"
#include "ui/panel_probe.h"
#include "ui/window.h"
#include "ui/window_win32.h"

namespace varonel {

namespace {

// Takes the window's waiting messages and draws `count` frames.
void frames(int count) {
    for (int i = 0; i < count; ++i) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        drawFrame();
    }
}

// Clicks the enabled button labelled `label` as a pilot does: the pointer
// moves onto it, presses and lets go, a frame apart. False when no such
// button was drawn.
bool click(std::vector<SeenItem>& seen, const std::string& label) {
    seen.clear();
    frames(1);
    auto button = std::find_if(seen.begin(), seen.end(),
                               [&](const SeenItem& item) { return item.text == label && item.enabled; });
    if (button == seen.end()) return false;
    POINT client{static_cast<LONG>((button->min.x + button->max.x) / 2),
                 static_cast<LONG>((button->min.y + button->max.y) / 2)};
    POINT screen = client;
    ::ClientToScreen(mainWindow, &screen);
    ::SetForegroundWindow(mainWindow);
    ::SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    ::PostMessageW(mainWindow, WM_MOUSEMOVE, 0, at);
    frames(2);
    ::PostMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    frames(2);
    ::PostMessageW(mainWindow, WM_LBUTTONUP, 0, at);
    frames(2);
    return true;
}

// Keeps drawing until the task the click started has ended (at most a minute).
void untilTheTaskEnds() {
    for (int i = 0; i < 6000 && appState.taskBusy; ++i) {
        frames(1);
        ::Sleep(10);
    }
}

// Closes a window still open when the test ends: the loop ends at once on a
// requested quit and closes the window.
void closeWindowLeftOpen() {
    panelProbe = nullptr;
    if (!mainWindow) return;
    appState.quitRequested = true;
    runFrameLoop();
    appState.quitRequested = false;
    EXPECT_EQ(mainWindow, nullptr);
}

struct OpenWindow : ::testing::Test {
    void SetUp() override {
        if (openWindow() != WindowOpen::OPENED) GTEST_SKIP() << "no display to open a window on";
        ASSERT_TRUE(::IsWindowVisible(mainWindow));
    }
    void TearDown() override { closeWindowLeftOpen(); }
};

struct WindowClicks : ::testing::Test {
    void TearDown() override { closeWindowLeftOpen(); }
};

}  // namespace

TEST_F(OpenWindow, WithoutATrayIconMinimisingKeepsTheWindowOnTheTaskbar) {
    ::ShowWindow(mainWindow, SW_MINIMIZE);
    EXPECT_TRUE(::IsIconic(mainWindow));
    EXPECT_TRUE(::IsWindowVisible(mainWindow)) << "hidden with no tray icon to bring it back";
}

TEST_F(OpenWindow, WithATrayIconMinimisingHidesTheWindowAndALeftClickOnTheIconBringsItBack) {
    ASSERT_TRUE(addTrayIcon(::LoadIconA(nullptr, IDI_APPLICATION)));
    ::ShowWindow(mainWindow, SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(mainWindow));

    // Other mouse events on the icon leave it hidden.
    ::SendMessageW(mainWindow, TRAY_CALLBACK_MESSAGE, 1, WM_RBUTTONUP);
    ::SendMessageW(mainWindow, TRAY_CALLBACK_MESSAGE, 1, WM_MOUSEMOVE);
    EXPECT_FALSE(::IsWindowVisible(mainWindow));

    ::SendMessageW(mainWindow, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONUP);
    EXPECT_TRUE(::IsWindowVisible(mainWindow));
    EXPECT_FALSE(::IsIconic(mainWindow));

    // A double click does the same.
    ::ShowWindow(mainWindow, SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(mainWindow));
    ::SendMessageW(mainWindow, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::IsWindowVisible(mainWindow));
    EXPECT_FALSE(::IsIconic(mainWindow));
}

TEST_F(WindowClicks, UpdateAndSuppressThenRestoreOriginalsCutTheSceneryAndGiveItBackExactly) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}});
    world.publishers("LOWI", {"Aerosoft"});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string pack = world.xp.addPack("Aerosoft - LOWI Mountain", aptDat({airportBlock("LOWI")}));
    world.aim(world.endpoint());
    const auto original = world.scenery();
    if (openWindow() != WindowOpen::OPENED) GTEST_SKIP() << "no display to open a window on";
    std::vector<SeenItem> seen;
    panelProbe = &seen;

    ASSERT_TRUE(click(seen, "Update & Suppress"));
    untilTheTaskEnds();
    EXPECT_TRUE(exists(pack + ".varonel-orig"));
    EXPECT_TRUE(exists(world.xp.globalAptDat() + ".varonel-orig"));
    EXPECT_NE(slurp(pack), original.at(pack));

    ASSERT_TRUE(click(seen, "Restore originals"));
    untilTheTaskEnds();
    EXPECT_EQ(world.scenery(), original);
}

TEST_F(WindowClicks, BrowseOpensTheSystemsPickerOverTheWindowWhileThePanelKeepsDrawing) {
    if (openWindow() != WindowOpen::OPENED) GTEST_SKIP() << "no display to open a window on";
    std::vector<SeenItem> seen;
    panelProbe = &seen;
    ASSERT_TRUE(click(seen, "Browse..."));
    HWND picker = nullptr;
    for (int i = 0; i < 3000 && !picker; ++i) {
        frames(1);
        picker = ::FindWindowW(nullptr, L"Where is X-Plane 12?");
        ::Sleep(10);
    }
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(folderDialogOpen());
    EXPECT_EQ(::GetWindow(picker, GW_OWNER), mainWindow);
    EXPECT_FALSE(::IsWindowEnabled(mainWindow)) << "the picker is modal to the window";
    seen.clear();
    frames(1);
    EXPECT_FALSE(seen.empty()) << "the panel stopped drawing";

    // Cancelled: nothing changes and the window takes input again.
    ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    for (int i = 0; i < 3000 && folderDialogOpen(); ++i) {
        frames(1);
        ::Sleep(10);
    }
    EXPECT_FALSE(folderDialogOpen());
    EXPECT_TRUE(::IsWindowEnabled(mainWindow));
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(appState.installation.xplaneRoot, "");
}

TEST_F(OpenWindow, ClosingTheWindowEndsTheFrameLoop) {
    ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    runFrameLoop();
    EXPECT_EQ(mainWindow, nullptr);
}

}  // namespace varonel
#endif
