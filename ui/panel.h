#pragma once
// The launcher's one panel, drawn every frame from a copy of the shared state.
#include <string>

#include <imgui.h>

#include "ui/panel_model.h"

// The client height the panel needs when the scenery pack list does not fit;
// the frame loop reads it after each frame and sets it back to 0.
extern int requestedClientHeight;

// Draws the panel into the current ImGui frame. `boldFont` is the title font,
// or null for the default font.
void draw(ImFont* boldFont);

// Pieces of the panel, drawn from the frame's copy.
void statusDot(const ImVec4& colour);
// Places the next button on this line so that it ends `inset` pixels inside
// the panel's right edge.
void sameLineEndingAt(const char* label, float inset);
void textIn(const ImVec4& colour, const std::string& text);
// A button or checkbox shown disabled unless `enabled`; true when pressed.
bool panelButton(const char* label, const ImVec2& size, bool enabled);
bool panelCheckbox(const char* label, bool& value, bool enabled);
void drawCustomSceneries(const PanelCopy& copy, const ButtonStates& enabled);
