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

inline constexpr float SMALL_BUTTON_HEIGHT = 26;
bool smallButton(const char* label, bool enabled);
// A small button on a text line that starts at `rowTop`, centred on it: the
// line keeps the pitch of a text line whether the button is there or not, so
// the lines below never move when it comes or goes.
bool rowButton(const char* label, bool enabled, float rowTop);

}  // namespace varonel
