#pragma once
// The launcher's window and its frame loop. One file per platform implements
// these; nothing else touches the window system.

// Opens the window with the panel's style and fonts. False when no display
// can be opened (the program then runs without a window) or the graphics
// context cannot be made.
bool openWindow();

// Runs frames until the window is closed, or a task asked to quit and no task
// runs; then closes the window.
void runFrameLoop();

// Shows `text` in a small window of its own until the user closes it; false
// when no display can be opened.
bool showMessageWindow(const char* text);
