#pragma once
// The launcher's look: sizes and colours on the library's dark scheme, and
// its two fonts.
#include <string>

#include <imgui.h>

namespace varonel {

void applyStyle(ImGuiStyle& style);

// The Roboto files to use: X-Plane's own when `xplaneRoot` has them, else the
// system's; empty when neither exists (the built-in font then serves).
struct FontFiles {
    std::string regular;
    std::string bold;
};
FontFiles findFonts(const std::string& xplaneRoot);

// Adds the regular font (17 px, the default) and the bold title font (22 px)
// to the atlas, drawn `scale` times larger for a screen of more than 96 DPI;
// returns the bold one, or null when its file was missing.
ImFont* loadFonts(ImGuiIO& io, const FontFiles& files, float scale = 1.0f);

}  // namespace varonel
