/*
 * Draws the panel's small widgets with ImGui and reports each one to the probe through noteItem,
 * with its label, whether it is enabled and sometimes a colour. Buttons and checkboxes sit in a
 * disabled block, and their result is also masked by `enabled`, so a disabled control never
 * reports a press. rowButton builds on smallButton.
 */
#include "ui/widgets.h"

#include "ui/palette.h"
#include "ui/panel_probe.h"

namespace varonel {

void statusDot(const ImVec4& colour) {
    ImVec2 p = ImGui::GetCursorScreenPos();
    const float size = ImGui::GetFontSize();
    // The dot has radius 5 and is centred 6 px in and half a font height down. The Dummy reserves
    // 18 px so that text after SameLine clears it.
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(p.x + 6, p.y + size * 0.5f), 5, ImGui::GetColorU32(colour), 16);
    ImGui::Dummy(ImVec2(18, size));
    noteItem("dot", true, colour);
    ImGui::SameLine();
}

void sameLineEndingAt(const char* label, float inset) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // With width 900, padding 12, a 40-px label and inset 0, the button starts at 900 − 24 − 40 =
    // 836.
    ImGui::SameLine(ImGui::GetWindowWidth() - 2 * style.FramePadding.x - ImGui::CalcTextSize(label).x - inset);
}

void textIn(const ImVec4& colour, const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopStyleColor();
    noteItem(text, true, colour);
}

bool panelButton(const char* label, const ImVec2& size, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label, size);
    ImGui::EndDisabled();
    noteItem(label, enabled);
    return pressed && enabled;
}

bool panelCheckbox(const char* label, bool& value, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool changed = ImGui::Checkbox(label, &value);
    ImGui::EndDisabled();
    noteItem(label, enabled, value ? colGood : colDim);
    return changed && enabled;
}

bool smallButton(const char* label, bool enabled) {
    return panelButton(label, ImVec2(0, SMALL_BUTTON_HEIGHT), enabled);
}

bool rowButton(const char* label, bool enabled, float rowTop) {
    // With font size 17, the button starts 4.5 px above rowTop, which centres its 26 px on the
    // text.
    ImGui::SetCursorPosY(rowTop - (SMALL_BUTTON_HEIGHT - ImGui::GetFontSize()) / 2);
    const bool pressed = smallButton(label, enabled);
    // Setting Y back to one text line below stops the taller button from pushing the lines below.
    ImGui::SetCursorPosY(rowTop + ImGui::GetTextLineHeightWithSpacing());
    return pressed;
}

}  // namespace varonel
