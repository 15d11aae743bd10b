#pragma once
// The launcher's five colours; the style of the window is built from them too.
#include <imgui.h>

namespace varonel {

inline ImVec4 rgba(int r, int g, int b, int a = 255) {
    return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

inline const ImVec4 colWarn = rgba(236, 166, 60);   // attention: offers, busy label, warning dots
inline const ImVec4 colBad = rgba(232, 70, 63);     // bad states, errors in the log, the logo
inline const ImVec4 colGood = rgba(39, 209, 124);   // good states
inline const ImVec4 colDim = rgba(122, 134, 153);   // labels, secondary text, detail lines
inline const ImVec4 colText = rgba(230, 235, 242);  // normal text

// The window background; the frame is cleared to it before the panel draws.
inline const ImVec4 colWindowBackground = rgba(10, 14, 22);

}  // namespace varonel
