#pragma once
// A record of what the panel drew in a frame and where, for tests that click
// and read the panel without a window. The program leaves it off.
#include <string>
#include <vector>

#include <imgui.h>

namespace varonel {

struct SeenItem {
    std::string text;  // the label or the text shown
    ImVec2 min, max;   // screen rectangle
    bool enabled = true;
    ImVec4 colour;     // for texts: the colour drawn in
};

// Null unless a test collects items.
extern std::vector<SeenItem>* panelProbe;

// Records the item just drawn.
void noteItem(const std::string& text, bool enabled, const ImVec4& colour = ImVec4());

}  // namespace varonel
