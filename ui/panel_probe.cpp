/*
 * Records each drawn item's text, screen rectangle, enabled state and colour, but only while a
 * test has set panelProbe.
 */
#include "ui/panel_probe.h"

namespace varonel {

std::vector<SeenItem>* panelProbe = nullptr;

void noteItem(const std::string& text, bool enabled, const ImVec4& colour) {
    if (!panelProbe) return;
    panelProbe->push_back({text, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), enabled, colour});
}

}  // namespace varonel
