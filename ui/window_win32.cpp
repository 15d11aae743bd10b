// The Windows flavour of the window: headless for now (the launcher runs its
// start-up check and prints the log), with the system's message box for the
// one message shown before anything else runs.
//
// Implemented:
//  [x] the "already running" message box
// Missing:
//  [ ] the window, its Direct3D 11 renderer and the tray icon (the launcher runs headless)
//  [ ] the folder dialog
#include "ui/window.h"

#include <windows.h>

WindowOpen openWindow() { return WindowOpen::NO_DISPLAY; }

void runFrameLoop() {}

bool showMessageWindow(const char* text) {
    ::MessageBoxA(nullptr, text, "Varonel Launcher", MB_OK | MB_ICONINFORMATION);
    return true;
}
