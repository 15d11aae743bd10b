#pragma once
// What the Windows window shares with the folder dialog and with the tests
// that drive its window procedure.
#include <windows.h>

namespace varonel {

// The launcher's window; null until it is open and after it closed.
extern HWND mainWindow;

// The message the tray icon sends the window (its callback message).
inline constexpr UINT TRAY_CALLBACK_MESSAGE = WM_APP + 1;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One frame of the panel, drawn and presented as the loop does it (for tests
// that click through the window one frame at a time).
void drawFrame();

// Adds the notification-area icon for the window with `icon`; false when the
// system refused it (the window then never hides when minimised).
bool addTrayIcon(HICON icon);
void removeTrayIcon();

}  // namespace varonel
