#pragma once

namespace varonel {

// The launcher's window and its frame loop. One file per platform implements
// these; nothing else touches the window system.

enum class WindowOpen {
    OPENED,
    NO_DISPLAY,   // the program runs without a window instead
    NO_GRAPHICS,  // a display, but no OpenGL 3 context: the program ends with exit code 1
};

// Opens the window with the panel's style and fonts.
WindowOpen openWindow();

// Runs frames until the window is closed, or a task asked to quit and no task
// runs; then closes the window.
void runFrameLoop();

// Shows `text` in a small window of its own until the user closes it; false
// when no display can be opened.
bool showMessageWindow(const char* text);

}  // namespace varonel
