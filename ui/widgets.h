#pragma once
// The panel's small widgets, shared by the panel and the Custom Sceneries
// list: each also tells the probe what it drew, for the tests.
#include <string>

#include <imgui.h>

namespace varonel {

void statusDot(const ImVec4& colour);
// Places the next button on this line so that it ends `inset` pixels inside
// the panel's right edge.
void sameLineEndingAt(const char* label, float inset);
void textIn(const ImVec4& colour, const std::string& text);
// A button or checkbox shown disabled unless `enabled`; true when pressed.
bool panelButton(const char* label, const ImVec2& size, bool enabled);
bool panelCheckbox(const char* label, bool& value, bool enabled);

}  // namespace varonel
